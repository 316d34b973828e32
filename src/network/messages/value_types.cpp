/*
 * Turns the message enumerations into text for printing, and equipment slots into wire bytes. Each
 * variant_name overload indexes its own table by the enumerator's declared value and leaves the
 * bounds check to pick. slot_to_wire holds no table of its own but searches slot_from_wire, so the
 * two directions cannot drift apart.
 */
#include "src/network/messages/value_types.hpp"

namespace network::messages {

namespace {
// N is deduced from the table, so the bound follows its size. The returned view points at a string
// literal and stays valid for the whole run.
template <size_t N>
std::string_view pick(const std::array<std::string_view, N>& names, uint8_t index) {
    return index < N ? names[index] : std::string_view("?");
}
}  // namespace

std::string_view variant_name(Direction v) {
    static constexpr std::array<std::string_view, 4> names{"North", "East", "South", "West"};
    return pick(names, static_cast<uint8_t>(v));
}
std::string_view variant_name(WalkDirection v) {
    // Declared order, not wire order: South is 1 here but travels as 3. A name left out would
    // shift later ones and leave an empty view at the end, without a compile error.
    static constexpr std::array<std::string_view, 8> names{"North",     "South",     "East",      "West",
                                                           "NorthEast", "NorthWest", "SouthEast", "SouthWest"};
    return pick(names, static_cast<uint8_t>(v));
}
std::string_view variant_name(InventorySlot v) {
    static constexpr std::array<std::string_view, 11> names{"Head",      "Amulet", "Chest", "Backpack",
                                                            "LeftHand",  "RightHand", "BothHands", "Ring",
                                                            "Legs",      "Feet",   "Trinket"};
    return pick(names, static_cast<uint8_t>(v));
}
std::string_view variant_name(AgentKind v) {
    static constexpr std::array<std::string_view, 3> names{"Player", "Creature", "Npc"};
    return pick(names, static_cast<uint8_t>(v));
}
std::string_view variant_name(SpellGroup v) {
    static constexpr std::array<std::string_view, 3> names{"Attack", "Healing", "Support"};
    return pick(names, static_cast<uint8_t>(v));
}
std::string_view variant_name(Skill v) {
    static constexpr std::array<std::string_view, 7> names{"Level",    "Axe",   "Club",     "Sword",
                                                           "Distance", "Magic", "Shielding"};
    return pick(names, static_cast<uint8_t>(v));
}
std::string_view variant_name(TextMessageType v) {
    static constexpr std::array<std::string_view, 3> names{"ActionDenied", "Look", "ServerMessage"};
    return pick(names, static_cast<uint8_t>(v));
}
std::string_view variant_name(ChatMessageType v) {
    static constexpr std::array<std::string_view, 3> names{"Local", "Private", "Channel"};
    return pick(names, static_cast<uint8_t>(v));
}
std::string_view variant_name(FloatingTextType v) {
    // PlayerMessage needs its entry although it has no wire byte, or CreatureSay, value 2, would
    // print wrongly.
    static constexpr std::array<std::string_view, 3> names{"HitPoints", "PlayerMessage", "CreatureSay"};
    return pick(names, static_cast<uint8_t>(v));
}

uint8_t slot_to_wire(InventorySlot slot) {
    // Ends at the first byte without a slot, 11, so the mapping must stay free of gaps. Head fails
    // at byte 0, which is BothHands, and returns 1.
    for (uint8_t b = 0; slot_from_wire(b); ++b) {
        if (slot_from_wire(b) == slot) return b;
    }
    return 0xFF;  // not a slot: an invalid wire byte
}

}  // namespace network::messages
