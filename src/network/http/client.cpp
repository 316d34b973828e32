/*
 * Runs one HTTPS exchange at a time on the calling thread, driving libcurl's multi interface in a
 * loop so that a wait can be cut short by a time limit or a stop request. libcurl reports headers
 * and body through callbacks, which record them in an Exchange living on the stack of the send
 * call. The loop reads that record to choose the limit in force, and the end of send reads it to
 * choose the result. Without complete final headers the caller gets an error; with them it gets a
 * Response, even if the body failed. The libcurl handles last as long as the Client and are set up
 * afresh for each request.
 */
#include "src/network/http/client.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace network::http {

namespace {

using Clock = std::chrono::steady_clock;

// Must run before any handle is created. If the initialisation throws, the flag stays unset, so
// the next Client tries again.
void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("the HTTP library could not be initialised");
    });
}

constexpr std::string_view kStopped = "cancelled: the client is shutting down";

// Whole seconds are shown as seconds: 30000 ms gives "30 s", while 1500 ms stays "1500 ms".
std::string describe_duration(std::chrono::milliseconds d) {
    if (d.count() % 1000 == 0) return fmt::format("{} s", d.count() / 1000);
    return fmt::format("{} ms", d.count());
}

// Follows the exchange as libcurl reports it, so the loop knows which of the
// two limits applies.
struct Exchange {
    // Stays 0 until a status line with three digits has been read.
    int status = 0;
    bool headers_done = false;
    // Start of the body limit; meaningful only once headers_done is true.
    Clock::time_point headers_at{};
    std::string body;
};

// libcurl calls this once for each header line, status lines and the closing blank line included.
// The data has no terminating NUL, so its length must come from size * count.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& ex = *static_cast<Exchange*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim (1xx) answer may come before the final one.
        ex.status = 0;
        auto space = line.find(' ');
        // In "HTTP/1.1 200 OK" the space is at index 8 and the code at 9 to 11, so at least 12
        // characters are needed. The reason phrase is not required, as HTTP/2 sends none.
        if (space != std::string_view::npos && line.size() >= space + 4) {
            int code = 0;
            bool digits = true;
            for (size_t i = space + 1; i < space + 4; ++i) {
                if (line[i] < '0' || line[i] > '9') digits = false;
                else code = code * 10 + (line[i] - '0');
            }
            if (digits) ex.status = code;
        }
    } else if ((line == "\r\n" || line == "\n") && ex.status >= 200) {
        // The blank line ends the headers only for a final status. After "100 Continue" the status
        // is 100, so the response limit goes on running until the real answer arrives.
        ex.headers_done = true;
        ex.headers_at = Clock::now();
    }
    // Any other count would make libcurl abort the transfer.
    return n;
}

// May be called many times for one body, so each piece is appended; returning less than was given
// would abort the transfer.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& ex = *static_cast<Exchange*>(user);
    ex.body.append(data, size * count);
    return size * count;
}

// Header lines reach libcurl as C strings: a NUL would cut the line short, and a line break would
// begin another header.
bool header_text_ok(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Adds libcurl's detailed message to the general one, unless the detail is empty or merely repeats
// it.
std::string describe(CURLcode code, const char* detail) {
    std::string_view base = curl_easy_strerror(code);
    std::string_view extra = detail;
    if (extra.empty() || extra == base) return std::string(base);
    return fmt::format("{}: {}", base, extra);
}

// Makes an unset variable look like an empty one, since constructing a string from null is not
// allowed.
std::string env_or_empty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

struct Client::Impl {
    Settings settings;
    std::stop_token stop;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;

    // The easy handle goes before the multi handle. It is no longer attached by then, because send
    // detaches it on every way out.
    ~Impl() {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }
};

// If only one handle could be created, the throw destroys impl_, whose destructor frees the one
// that exists.
Client::Client(Settings settings, std::stop_token stop) : impl_(std::make_unique<Impl>()) {
    global_init_once();
    impl_->settings = std::move(settings);
    impl_->stop = std::move(stop);
    impl_->easy = curl_easy_init();
    impl_->multi = curl_multi_init();
    if (!impl_->easy || !impl_->multi) throw std::runtime_error("the HTTP client could not be created");
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Client::~Client() = default;

// Uses the Client's single easy handle, so calls on one Client must not overlap. The request is
// read in place and must stay unchanged until the call returns.
engine::Expected<Response> Client::send(const Request& request) {
    for (const auto& h : request.headers)
        if (!header_text_ok(h.name) || !header_text_ok(h.value))
            return engine::Error{fmt::format("header {:?} holds a line break or NUL", h.name)};

    CURL* easy = impl_->easy;
    // Clears every option of the previous request, including pointers to its local objects, while
    // open connections remain available for reuse.
    curl_easy_reset(easy);
    Exchange ex;
    char error_buffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // The account site is spoken to over HTTPS only, and a redirect is an
    // answer like any other: credentials never travel to another address.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals, which affect the whole process and do not suit requests
    // made on task threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Giving up on a name look-up must not wait for the resolver thread, or
    // the response limit would not hold.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
    // Without this, a proxy's "200" answer to CONNECT would reach on_header and start the body
    // limit before the site had answered.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &ex);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &ex);
    // The first check verifies the certificate chain, the second that the certificate names the
    // host; both are needed to know the site.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (impl_->settings.test_ca_file) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, impl_->settings.test_ca_file->c_str());
    } else {
        // The operating system's store is what OpenSSL's default paths name,
        // and OpenSSL lets a process point those elsewhere with these two
        // variables; libcurl's built-in bundle path would ignore them.
        const std::string file = env_or_empty("SSL_CERT_FILE");
        const std::string dir = env_or_empty("SSL_CERT_DIR");
        // A variable that is unset or empty leaves libcurl's own default in place for that option.
        if (!file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, file.c_str());
        if (!dir.empty()) curl_easy_setopt(easy, CURLOPT_CAPATH, dir.c_str());
    }

    // libcurl does not copy this list, so it must outlive the transfer. Being declared before the
    // detach guard, it is freed after the handle is detached.
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    auto add_header = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        // A successful append returns the head of the list, usually the pointer already held, so
        // ownership is released first or reset would free the list just grown. On failure the old
        // list is untouched and still owned.
        if (grown) {
            (void)headers.release();
            headers.reset(grown);
        }
        return grown != nullptr;
    };
    bool has_content_type = false;
    for (const auto& h : request.headers) {
        if (!add_header(h.name + ": " + h.value)) return engine::Error{"out of memory building the request"};
        // Header names ignore case, so "content-type" and "Content-Type" both count. The unsigned
        // char parameter keeps tolower defined for bytes above 127.
        std::string lower = h.name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        has_content_type = has_content_type || lower == "content-type";
    }
    if (request.method == Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets the body hold NUL bytes. libcurl keeps only the pointer to the
        // data, and a missing body is passed as "" because null would make it ask a read callback
        // for the data.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body ? request.body->size() : 0));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body ? request.body->data() : "");
        // Nothing beyond what the caller asked for: no "Expect: 100-continue"
        // round trip and no form content type on a body that is not a form.
        add_header("Expect:");
        // A name with nothing after the colon tells libcurl to leave out the header it would add
        // by itself.
        if (!has_content_type) add_header("Content-Type:");
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());

    CURLM* multi = impl_->multi;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return engine::Error{"the request could not be started"};
    // Detaches the handle on every return below, before the headers, error buffer and Exchange it
    // points to are destroyed.
    struct Detach {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach{multi, easy};

    // The pool asks its tasks to stop when the client closes; the wait below
    // must not hold the process open until the site answers or a limit runs
    // out, so a stop request wakes it.
    std::stop_callback wake_on_stop(impl_->stop, [multi] { curl_multi_wakeup(multi); });

    const auto& s = impl_->settings;
    const auto started = Clock::now();
    std::optional<std::string> timed_out;
    CURLcode outcome = CURLE_OK;
    for (;;) {
        // Checked before any network work, so a stop requested before the call also ends it here.
        // A stop while the body is being read gives this error too, not a partial Response.
        if (impl_->stop.stop_requested()) return engine::Error{std::string(kStopped)};
        int running = 0;
        CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc != CURLM_OK) return engine::Error{curl_multi_strerror(mc)};
        // Completion is looked at before the deadline, so an exchange that finishes in this round
        // counts even if its limit has just passed.
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) outcome = msg->data.result;
            break;
        }
        const auto now = Clock::now();
        // The body limit starts afresh when the headers arrive: with both limits at 30 s and
        // headers after 5 s, the deadline moves from 30 s to 35 s after the start.
        const auto deadline = ex.headers_done ? ex.headers_at + s.body_timeout : started + s.response_timeout;
        if (now >= deadline) {
            timed_out = ex.headers_done
                            ? fmt::format("timed out after {} reading the body", describe_duration(s.body_timeout))
                            : fmt::format("timed out after {} waiting for the response",
                                          describe_duration(s.response_timeout));
            break;
        }
        // The cast rounds down, so 0.4 ms left would become 0 and the loop would spin; adding 1
        // makes it wait 1 ms. The cap of 1000 keeps the value within int, and a longer wait simply
        // takes several rounds.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        mc = curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<long long>(wait, 1000)), nullptr);
        if (mc != CURLM_OK) return engine::Error{curl_multi_strerror(mc)};
    }

    // From here on, the headers decide between an error and a Response, whatever ended the loop.
    if (!ex.headers_done) {
        if (timed_out) return engine::Error{*timed_out};
        if (outcome != CURLE_OK) return engine::Error{describe(outcome, error_buffer)};
        return engine::Error{"the server closed the connection without a response"};
    }
    Response response;
    response.status = ex.status;
    // A body cut short is not handed over: body stays empty and body_error gives the reason.
    if (timed_out) response.body_error = *timed_out;
    else if (outcome != CURLE_OK) response.body_error = describe(outcome, error_buffer);
    else response.body = std::move(ex.body);
    return response;
}

std::string status_text(int status) {
    const char* reason = nullptr;
    switch (status) {
        case 100: reason = "Continue"; break;
        case 101: reason = "Switching Protocols"; break;
        case 102: reason = "Processing"; break;
        case 103: reason = "Early Hints"; break;
        case 200: reason = "OK"; break;
        case 201: reason = "Created"; break;
        case 202: reason = "Accepted"; break;
        case 203: reason = "Non-Authoritative Information"; break;
        case 204: reason = "No Content"; break;
        case 205: reason = "Reset Content"; break;
        case 206: reason = "Partial Content"; break;
        case 207: reason = "Multi-Status"; break;
        case 208: reason = "Already Reported"; break;
        case 226: reason = "IM Used"; break;
        case 300: reason = "Multiple Choices"; break;
        case 301: reason = "Moved Permanently"; break;
        case 302: reason = "Found"; break;
        case 303: reason = "See Other"; break;
        case 304: reason = "Not Modified"; break;
        case 305: reason = "Use Proxy"; break;
        case 307: reason = "Temporary Redirect"; break;
        case 308: reason = "Permanent Redirect"; break;
        case 400: reason = "Bad Request"; break;
        case 401: reason = "Unauthorized"; break;
        case 402: reason = "Payment Required"; break;
        case 403: reason = "Forbidden"; break;
        case 404: reason = "Not Found"; break;
        case 405: reason = "Method Not Allowed"; break;
        case 406: reason = "Not Acceptable"; break;
        case 407: reason = "Proxy Authentication Required"; break;
        case 408: reason = "Request Timeout"; break;
        case 409: reason = "Conflict"; break;
        case 410: reason = "Gone"; break;
        case 411: reason = "Length Required"; break;
        case 412: reason = "Precondition Failed"; break;
        case 413: reason = "Payload Too Large"; break;
        case 414: reason = "URI Too Long"; break;
        case 415: reason = "Unsupported Media Type"; break;
        case 416: reason = "Range Not Satisfiable"; break;
        case 417: reason = "Expectation Failed"; break;
        case 418: reason = "I'm a teapot"; break;
        case 421: reason = "Misdirected Request"; break;
        case 422: reason = "Unprocessable Entity"; break;
        case 423: reason = "Locked"; break;
        case 424: reason = "Failed Dependency"; break;
        case 426: reason = "Upgrade Required"; break;
        case 428: reason = "Precondition Required"; break;
        case 429: reason = "Too Many Requests"; break;
        case 431: reason = "Request Header Fields Too Large"; break;
        case 451: reason = "Unavailable For Legal Reasons"; break;
        case 500: reason = "Internal Server Error"; break;
        case 501: reason = "Not Implemented"; break;
        case 502: reason = "Bad Gateway"; break;
        case 503: reason = "Service Unavailable"; break;
        case 504: reason = "Gateway Timeout"; break;
        case 505: reason = "HTTP Version Not Supported"; break;
        case 506: reason = "Variant Also Negotiates"; break;
        case 507: reason = "Insufficient Storage"; break;
        case 508: reason = "Loop Detected"; break;
        case 510: reason = "Not Extended"; break;
        case 511: reason = "Network Authentication Required"; break;
        default: break;
    }
    // A code without a case, such as 306, gives just "306".
    if (!reason) return std::to_string(status);
    return fmt::format("{} {}", status, reason);
}

// Only the view shrinks, not the caller's text; an address made up solely of slashes becomes
// empty.
std::string url_base(std::string_view site_url) {
    while (site_url.ends_with('/')) site_url.remove_suffix(1);
    return std::string(site_url);
}

}  // namespace network::http
