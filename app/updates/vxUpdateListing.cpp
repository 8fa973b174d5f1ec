/*
 * Fetches the update listing, parses it into entries and sorts them for the table, with helpers
 * for dates, package names and request paths. downloadListing reads the installed list first,
 * because parseListing compares entries with it to set installed and selected; it then fetches
 * over updateConnection, which has to be set beforehand. Results stay in the globals updateListing
 * and installedUpdates, and sortListing then reorders the former in place. Refusals and notes on
 * malformed fields are collected as texts and passed to vxUpdateBoxes::noteProblem.
 */
#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "app/updates/vxGui_updates.h"
#include "app/updates/vxUpdateBoxes.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInternetConnection.h"
#include "engine/core/utils.h"
#include "platform/files/platformFiles.h"

// The table's check boxes carry indices into this vector, so reordering or shrinking it calls for
// a new buildTable.
std::vector<vxUpdateEntry> updateListing;
std::vector<vxInstalledUpdate> installedUpdates;
simInternetConnection* updateConnection = nullptr;
bool vxGui_updates::listingRunning = false;

std::vector<vxInstalledUpdate> vxGui_updates::readInstalledList(const std::string& text) {
    std::vector<vxInstalledUpdate> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        size_t end = lf == std::string::npos ? text.size() : lf;
        // Empty lines give no record. A last line without '\n' still counts; end + 1 then lies
        // past the text and ends the loop.
        if (end > start) out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// All three fields must agree, so a package listed again under a new date counts as not installed.
// The date is compared as text ("1/2/24" differs from "01/02/24"), the size as a number.
bool vxGui_updates::matches(const vxInstalledUpdate& record, const vxUpdateEntry& entry) {
    return record.fileName == utils::getFileName(entry.fileName) && record.date == entry.date &&
           std::atoi(record.size.c_str()) == entry.size;
}

std::string vxGui_updates::printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // Iterating as unsigned char keeps bytes above 0x7e positive, so they are escaped too; a
        // line feed, for example, becomes \x0A.
        if (c < 0x20 || c > 0x7e) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Accepts a relative name whose parts are separated by single slashes: "models/a.zip" passes,
// while "/a.zip", "a//b" and "models/" fail on an empty part and "../a" on its "..". reason is
// written only when the result is false.
bool vxGui_updates::checkPackageName(const std::string& fileName, std::string& reason) {
    if (fileName.empty()) {
        reason = "no FILENAME";
        return false;
    }
    if (fileName.size() > 255) {
        reason = "FILENAME longer than 255 characters";
        return false;
    }
    size_t start = 0;
    for (;;) {
        size_t slash = fileName.find('/', start);
        std::string part = fileName.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            reason = "FILENAME has an empty, \".\" or \"..\" component";
            return false;
        }
        for (unsigned char c : part)
            if (c < 0x20 || c == 0x7f || c == '\\') {
                reason = "FILENAME holds a control byte or '\\'";
                return false;
            }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string vxGui_updates::requestPath(const std::string& fileName) {
    static const char hex[] = "0123456789ABCDEF";
    std::string path = "/files/";
    for (unsigned char c : fileName) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            path += static_cast<char>(c);
        } else {
            // Any other byte becomes '%' and two hex digits, high half first: "a b.zip" gives
            // "/files/a%20b.zip". The '/' is kept above so that folders stay folders.
            path += '%';
            path += hex[c >> 4];
            path += hex[c & 15];
        }
    }
    return path;
}

// Parts that are missing or hold no number come out as 0, so the caller needs no error path:
// "12/05" gives day 12, month 5, year 0.
void vxGui_updates::parseDate(const std::string& text, int& day, int& month, int& year) {
    day = month = year = 0;
    size_t first = text.find('/');
    day = std::atoi(text.substr(0, first).c_str());
    if (first == std::string::npos) return;
    size_t second = text.find('/', first + 1);
    month = std::atoi(text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1).c_str());
    if (second == std::string::npos) return;
    year = std::atoi(text.substr(second + 1).c_str());
}

// Compares year, then month, then day, as plain text order would put the day first: "31/01/24" is
// earlier than "01/02/24". The result is -1, 0 or 1.
int vxGui_updates::compareDates(const std::string& a, const std::string& b) {
    int d[2], m[2], y[2];
    parseDate(a, d[0], m[0], y[0]);
    parseDate(b, d[1], m[1], y[1]);
    if (y[0] != y[1]) return y[0] < y[1] ? -1 : 1;
    if (m[0] != m[1]) return m[0] < m[1] ? -1 : 1;
    if (d[0] != d[1]) return d[0] < d[1] ? -1 : 1;
    return 0;
}

std::string vxGui_updates::today() {
    // The engine's date carries the whole year ("dd/mm/yyyy"); the updates keep two digits.
    std::string date = utils::getDate();
    size_t slash = date.rfind('/');
    // For "05/03/2024" the slash is at 5 and the size is 10, so 2 characters go from position 6
    // and "05/03/24" remains. A year of two digits is left alone.
    if (slash != std::string::npos && date.size() - slash - 1 > 2) date.erase(slash + 1, date.size() - slash - 3);
    return date;
}

namespace {

// Why an entry of the listing cannot be offered; empty when it can. An empty line (no field
// at all) is kept: it is an entry without class, which the sort leaves out. Only a file name
// that could leave the download folder refuses an entry.
std::string refusalOf(const std::string& line, const vxUpdateEntry& e) {
    if (line.empty()) return std::string();
    std::string reason;
    if (!vxGui_updates::checkPackageName(e.fileName, reason)) return reason;
    return std::string();
}

// What is malformed in an entry that is kept all the same: a SIZE that no KB count can be reads
// as 0, a DATE that is not dd/mm/yy is kept as it stands and compares by the numbers it holds.
std::string malformedOf(const vxUpdateEntry& e) {
    std::string notes;
    if (e.sizeOutOfRange) notes = "SIZE out of range, read as 0";
    int d, m, y;
    vxGui_updates::parseDate(e.date, d, m, y);
    // Only the ranges are tested: "05/03/2024" gets a note because its year exceeds 99, "31/02/24"
    // gets none.
    if (d < 1 || d > 31 || m < 1 || m > 12 || y < 0 || y > 99)
        notes += (notes.empty() ? "" : "; ") + std::string("DATE \"") + vxGui_updates::printable(e.date) +
                 "\" is not a date dd/mm/yy";
    return notes;
}

}  // namespace

// out is emptied first, while refusals is only appended to. The result is false just for a listing
// over the byte or line limit, and out is then empty; a refused entry is left out without changing
// the result.
bool vxGui_updates::parseListing(const char* bytes, size_t count, const std::vector<vxInstalledUpdate>& installed,
                                 std::vector<vxUpdateEntry>& out, std::vector<std::string>& refusals) {
    out.clear();
    if (count > maximumListingBytes) {
        refusals.push_back("the listing is larger than " + std::to_string(maximumListingBytes) + " bytes");
        return false;
    }
    // The last line counts even when no '\n' closes it: "a\nb" and "a\nb\n" both have 2 lines.
    // Counting comes before parsing, so an overlong listing is turned down before any entry is
    // built.
    size_t lines = std::count(bytes, bytes + count, '\n') + (count > 0 && bytes[count - 1] != '\n' ? 1 : 0);
    if (lines > maximumListingLines) {
        refusals.push_back("the listing has more than " + std::to_string(maximumListingLines) + " lines");
        return false;
    }
    size_t start = 0;
    while (start < count) {
        const char* lf = static_cast<const char*>(std::memchr(bytes + start, '\n', count - start));
        size_t end = lf ? static_cast<size_t>(lf - bytes) : count;
        std::string line(bytes + start, end - start);
        vxUpdateEntry entry(line);
        std::string reason = refusalOf(line, entry);
        if (!reason.empty()) {
            refusals.push_back("entry \"" + printable(entry.fileName) + "\" refused: " + reason);
        } else {
            const std::string malformed = line.empty() ? std::string() : malformedOf(entry);
            if (!malformed.empty()) refusals.push_back("entry \"" + printable(entry.fileName) + "\" kept: " + malformed);
            // One matching record is enough. An installed entry starts with its Install box
            // unticked.
            for (const vxInstalledUpdate& record : installed)
                if (matches(record, entry)) {
                    entry.installed = true;
                    entry.selected = false;
                    break;
                }
            out.push_back(entry);
        }
        start = end + 1;
    }
    return true;
}

bool vxGui_updates::downloadListing(const std::string& objectName) {
    installedUpdates.clear();
    std::string folder = g_application ? g_application->getSettingsFolder() : std::string();
    std::string text;
    // When the file cannot be read the list stays empty, and no entry is then marked as installed.
    if (platformFiles::readFile(folder + "Settings/installedUpdates.crv", text)) installedUpdates = readInstalledList(text);
    // Emptied before the connection is tested, so a failed call leaves no entries from an earlier
    // listing.
    updateListing.clear();
    if (!updateConnection) return false;
    std::vector<char> bytes;
    // The program's window stays alive while the listing arrives (see onTransferWait): the
    // menu's check and the screen's handlers do nothing meanwhile.
    listingRunning = true;
    // The deadline is meant for this one transfer and goes back to 0 before the result is
    // examined.
    updateConnection->setTransferDeadline(listingDeadlineSeconds);
    const bool arrived = updateConnection->getToMemory(objectName, bytes, maximumListingBytes);
    if (updateConnection) updateConnection->setTransferDeadline(0);
    listingRunning = false;
    if (!arrived) {
        vxUpdateBoxes::noteProblem("update listing: " + updateConnection->getLastError());
        return false;
    }
    std::vector<std::string> refusals;
    bool accepted = parseListing(bytes.data(), bytes.size(), installedUpdates, updateListing, refusals);
    // Reported even when the listing is accepted, since refusals also holds notes on entries that
    // were kept.
    for (const std::string& r : refusals) vxUpdateBoxes::noteProblem("update listing: " + r);
    return accepted;
}

// Collects classes 0 to 3 in turn, which drops entries of class 4. Within a class the oldest date
// comes first, and the stable sort keeps the listing's order for equal dates. buildTable relies on
// this grouping to write one header per class.
void vxGui_updates::sortEntries(std::vector<vxUpdateEntry>& entries) {
    std::vector<vxUpdateEntry> sorted;
    for (int group = 0; group < 4; ++group) {
        std::vector<vxUpdateEntry> members;
        for (const vxUpdateEntry& e : entries)
            if (e.updateClass == group) members.push_back(e);
        std::stable_sort(members.begin(), members.end(), [](const vxUpdateEntry& a, const vxUpdateEntry& b) {
            return compareDates(a.date, b.date) < 0;
        });
        sorted.insert(sorted.end(), members.begin(), members.end());
    }
    entries.swap(sorted);
}

void vxGui_updates::sortListing() { sortEntries(updateListing); }

// Installed entries are counted too, so a header's number can exceed the rows shown below it while
// those are hidden.
int vxGui_updates::countEntries(int updateClass) {
    return static_cast<int>(std::count_if(updateListing.begin(), updateListing.end(),
                                          [updateClass](const vxUpdateEntry& e) { return e.updateClass == updateClass; }));
}
