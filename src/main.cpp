// Program entry. The application is assembled here once the engine core lands.
int main() { return 0; }
