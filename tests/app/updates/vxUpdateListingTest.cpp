/*
 * Checks the text side of the updates feature without a server or a screen: reading listing lines
 * and installed lines, matching the two, refusing bad names, comparing dates, sorting, and
 * building request paths. Most tests run a table of cases through the static functions of
 * vxGui_updates or the constructors of the two entry types. Tests of a whole listing go through
 * the parse helper, which gathers the entries, the log notes and the accepted flag of one
 * parseListing call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/updates/vxGui_updates.h"

namespace {

// Runs parseListing on the text by pointer and length, so a zero byte inside a line does not end
// the input. The refusals and the accepted flag are handed out just to callers that pass a pointer
// for them.
std::vector<vxUpdateEntry> parse(const std::string& text, const std::vector<vxInstalledUpdate>& installed,
                                 std::vector<std::string>* refusals = nullptr, bool* accepted = nullptr) {
    std::vector<vxUpdateEntry> out;
    std::vector<std::string> r;
    bool a = vxGui_updates::parseListing(text.data(), text.size(), installed, out, r);
    if (refusals) *refusals = r;
    if (accepted) *accepted = a;
    return out;
}

const std::string hash(64, 'a');

}  // namespace

TEST(UpdateListing, LinesBecomeEntries) {
    struct lineCase {
        const char* line;
        int updateClass;
        const char* fileName;
        int size;
        const char* date;
    };
    // The class names map to 0 PROGRAM, 1 MODEL, 2 FLYINGSITE and 3 EXTRA; a missing or unmatched
    // class gives 4. Of a repeated field the last one counts (SIZE=1;SIZE=2 reads 2), an unknown
    // field such as COLOUR is passed over, and a missing SIZE reads 0.
    const lineCase cases[] = {
        {"CLASS=MODEL;FILENAME=models/pack.crv;DESCRIPTION=A model;DATE=01/02/09;SIZE=1234", 1, "models/pack.crv", 1234,
         "01/02/09"},
        {"CLASS=program;FILENAME=p.crv;DATE=01/02/09", 4, "p.crv", 0, "01/02/09"},  // lower case: no class
        {"CLASS=EXTRA;FILENAME=x.crv;DATE=01/02/09;SIZE=12;", 3, "x.crv", 12, "01/02/09"},  // final ';'
        {"CLASS=FLYINGSITE;FILENAME=s.crv;DATE=01/02/09;SIZE=7\r", 2, "s.crv", 7, "01/02/09"},  // CR: SIZE still reads
        {"CLASS=PROGRAM;SIZE=1;SIZE=2;FILENAME=a.crv;COLOUR=red;DATE=02/02/09", 0, "a.crv", 2, "02/02/09"},
        {"", 4, "", 0, ""},
    };
    for (const auto& c : cases) {
        vxUpdateEntry e(c.line);
        EXPECT_EQ(e.updateClass, c.updateClass) << c.line;
        EXPECT_EQ(e.fileName, c.fileName) << c.line;
        EXPECT_EQ(e.size, c.size) << c.line;
        EXPECT_EQ(e.date, c.date) << c.line;
        // A new entry starts out selected, even one made from an empty line; the installed mark is
        // set later, when a listing is matched.
        EXPECT_TRUE(e.selected);
        EXPECT_FALSE(e.installed || e.ignored);
    }
}

TEST(UpdateListing, InstalledLinesKeepThreeFields) {
    struct installedCase {
        const char* line;
        const char* fileName;
        const char* date;
        const char* size;
    };
    // A field counts once its ';' is reached, so an unterminated third field is lost, while fields
    // after the third are ignored.
    const installedCase cases[] = {
        {"pack.crv;01/02/09;1234;", "pack.crv", "01/02/09", "1234"},
        {"pack.crv;01/02/09;1234", "pack.crv", "01/02/09", ""},  // no final ';': empty size
        {"a;b;c;d;e;", "a", "b", "c"},
        {";;;", "", "", ""},
    };
    for (const auto& c : cases) {
        vxInstalledUpdate r(c.line);
        EXPECT_EQ(r.fileName, c.fileName) << c.line;
        EXPECT_EQ(r.date, c.date) << c.line;
        EXPECT_EQ(r.size, c.size) << c.line;
    }
    // Four lines give three entries: the empty line is skipped here, whereas a listing keeps it as
    // an entry of class 4.
    auto list = vxGui_updates::readInstalledList("a;1;2;\n\nb;3;4;\nc;5;6;");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].fileName, "c");
}

TEST(UpdateListing, EntriesMatchTheInstalledListExactly) {
    const std::string line = "CLASS=MODEL;FILENAME=models/pack.crv;DESCRIPTION=A model;DATE=01/02/09;SIZE=1234";
    struct matchCase {
        const char* installed;
        bool matches;
    };
    // The installed list holds bare file names, so the entry's "models/" folder is dropped before
    // comparing, and an installed name that includes the folder does not match. Name (with its
    // case), date and size must agree together.
    const matchCase cases[] = {
        {"pack.crv;01/02/09;1234;", true},  {"pack.crv;01/02/09;1234", false},  // empty size reads 0
        {"Pack.crv;01/02/09;1234;", false}, {"pack.crv;02/02/09;1234;", false},
        {"pack.crv;01/02/09;1235;", false}, {"models/pack.crv;01/02/09;1234;", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vxGui_updates::matches(vxInstalledUpdate(c.installed), vxUpdateEntry(line)), c.matches) << c.installed;
    // In a listing the match marks the entry installed and not selected; CR LF line ends keep
    // the CR in the last field, so a last DATE no longer matches.
    std::vector<vxInstalledUpdate> installed = {vxInstalledUpdate("pack.crv;01/02/09;1234;"),
                                                vxInstalledUpdate("b.crv;03/03/09;5;")};
    // The first line ends in SIZE, whose number still reads 1234 despite the CR, so it matches.
    // The second would match b.crv too if the CR were not part of its date.
    auto entries = parse(line + "\r\nCLASS=MODEL;FILENAME=b.crv;SIZE=5;DATE=03/03/09\r\n\nCLASS=EXTRA;FILENAME=pack.crv;"
                                "DATE=01/02/09;SIZE=1234",
                         installed);
    ASSERT_EQ(entries.size(), 4u);  // the empty line is an entry of class 4; the last line has no LF
    EXPECT_TRUE(entries[0].installed);
    EXPECT_FALSE(entries[0].selected);
    EXPECT_FALSE(entries[1].installed);
    EXPECT_EQ(entries[1].date, "03/03/09\r");
    EXPECT_EQ(entries[2].updateClass, 4);
    EXPECT_TRUE(entries[3].installed);  // the last line is treated like the others: kept and marked
}

TEST(UpdateListing, HostileEntriesAreRefusedWithAReason) {
    struct hostileCase {
        std::string line;
        const char* reason;
    };
    // A backslash is refused under the same reason as a control byte. The last case passes its
    // length of 7, because a string built from the bare literal would end at the zero byte after
    // four characters.
    const hostileCase cases[] = {
        {"CLASS=MODEL;FILENAME=../../.bashrc;DATE=01/01/09;SIZE=1", "component"},
        {"CLASS=MODEL;FILENAME=models/../x.crv;DATE=01/01/09;SIZE=1", "component"},
        {"CLASS=MODEL;FILENAME=/etc/x.crv;DATE=01/01/09;SIZE=1", "component"},
        {"CLASS=MODEL;FILENAME=a\\b.crv;DATE=01/01/09;SIZE=1", "control byte"},
        {std::string("CLASS=MODEL;FILENAME=a\x01.crv;DATE=01/01/09;SIZE=1"), "control byte"},
        {"CLASS=MODEL;DATE=01/01/09;SIZE=1", "no FILENAME"},
        {std::string("\x89PNG\x00\x01\x02", 7), "no FILENAME"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> refusals;
        bool accepted = false;
        // The good line after the bad one shows that a refusal costs one line and not the rest of
        // the listing.
        auto entries = parse(c.line + "\nCLASS=MODEL;FILENAME=good.crv;DATE=01/01/09;SIZE=1\n", {}, &refusals, &accepted);
        EXPECT_TRUE(accepted) << c.line;
        ASSERT_EQ(entries.size(), 1u) << c.line;
        EXPECT_EQ(entries[0].fileName, "good.crv");
        ASSERT_EQ(refusals.size(), 1u) << c.line;
        EXPECT_NE(refusals[0].find(c.reason), std::string::npos) << refusals[0];
        // Read as unsigned char, since a signed char would turn bytes from 0x80 up negative and
        // fail the comparison.
        for (unsigned char ch : refusals[0]) EXPECT_GE(ch, 0x20) << "the log line stays printable";
    }
}

// A malformed field never costs an entry its place: a SIZE no KB count can be reads as 0, a DATE
// that is not dd/mm/yy stays as it stands; each is noted for the log.
TEST(UpdateListing, EntriesWithMalformedFieldsAreKept) {
    struct malformedCase {
        std::string line;
        int size;
        const char* date;
        const char* note;
    };
    // The second size does not fit a 32-bit int. The date 99/99/99 has the right shape but no such
    // day or month, so the note depends on the values as well as on the pattern.
    const malformedCase cases[] = {
        {"CLASS=MODEL;FILENAME=a.crv;DATE=01/01/09;SIZE=-1", 0, "01/01/09", "SIZE"},
        {"CLASS=MODEL;FILENAME=a.crv;DATE=01/01/09;SIZE=1000000000000", 0, "01/01/09", "SIZE"},
        {"CLASS=MODEL;FILENAME=a.crv;DATE=99/99/99;SIZE=1", 1, "99/99/99", "DATE"},
        {"CLASS=MODEL;FILENAME=a.crv;DATE=2009-01-01;SIZE=3", 3, "2009-01-01", "DATE"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> notes;
        bool accepted = false;
        auto entries = parse(c.line + "\nCLASS=MODEL;FILENAME=good.crv;DATE=01/01/09;SIZE=1\n", {}, &notes, &accepted);
        EXPECT_TRUE(accepted) << c.line;
        ASSERT_EQ(entries.size(), 2u) << c.line;
        EXPECT_EQ(entries[0].fileName, "a.crv") << c.line;
        EXPECT_EQ(entries[0].updateClass, 1) << c.line;
        EXPECT_EQ(entries[0].size, c.size) << c.line;
        EXPECT_EQ(entries[0].date, c.date) << c.line;
        // One note per listing: the malformed field gives it, and the good line adds none.
        ASSERT_EQ(notes.size(), 1u) << c.line;
        EXPECT_NE(notes[0].find(c.note), std::string::npos) << notes[0];
    }
    // Sorted for the table, it stays among its class.
    auto entries = parse("CLASS=MODEL;FILENAME=b.crv;DATE=junk;SIZE=-4\nCLASS=MODEL;FILENAME=c.crv;DATE=01/01/09;SIZE=1\n", {});
    // Sorting drops entries without a class, so this makes sure that an unreadable date is not
    // treated the same way.
    vxGui_updates::sortEntries(entries);
    EXPECT_EQ(entries.size(), 2u);
}

TEST(UpdateListing, ListingsAboveTheLimitsAreRefusedWhole) {
    std::string manyLines;
    // Each line is valid and 48 bytes long, about 4.8 million bytes together, so the refusal comes
    // from the amount and not from the content.
    for (int i = 0; i < 100000; ++i) manyLines += "CLASS=MODEL;FILENAME=a.crv;DATE=01/01/09;SIZE=1\n";
    const std::string tooLarge(vxGui_updates::maximumListingBytes + 1, 'x');
    for (const std::string* text : std::vector<const std::string*>{&manyLines, &tooLarge}) {
        std::vector<std::string> refusals;
        // Starts as true, so that the false expected below has to come from parseListing.
        bool accepted = true;
        auto entries = parse(*text, {}, &refusals, &accepted);
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(entries.empty());
        // The listing is refused with a single reason, not with one for each line.
        EXPECT_EQ(refusals.size(), 1u);
    }
}

TEST(UpdateListing, DatesCompareByYearThenMonthThenDay) {
    struct dateCase {
        const char* a;
        const char* b;
        int result;
    };
    // As plain text "31/12/08" would sort after "01/01/09"; by year, 9 against 8 decides first.
    // Parts that are missing or not numbers count as 0, which makes an empty date equal to
    // "00/00/0000" and to "x/y/z" and older than any real one here. A trailing CR does not change
    // the day, month or year read.
    const dateCase cases[] = {
        {"01/01/09", "31/12/08", 1}, {"31/12/08", "01/01/09", -1}, {"01/02/09", "01/02/09", 0},
        {"02/02/09", "01/02/09", 1}, {"01/03/09", "01/02/09", 1},  {"", "01/01/01", -1},
        {"", "00/00/0000", 0},      {"x/y/z", "", 0},             {"05/06/09\r", "05/06/09", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(vxGui_updates::compareDates(c.a, c.b), c.result) << c.a << " vs " << c.b;
    std::string today = vxGui_updates::today();
    ASSERT_EQ(today.size(), 8u) << today;  // dd/mm/yy
    EXPECT_EQ(today[2], '/');
    EXPECT_EQ(today[5], '/');
}

TEST(UpdateListing, SortGroupsByClassThenDateAndDropsEntriesWithoutClass) {
    std::vector<vxUpdateEntry> entries;
    for (const char* line : {"CLASS=MODEL;FILENAME=m1;DATE=01/01/09", "CLASS=PROGRAM;FILENAME=p1;DATE=05/05/09",
                             "CLASS=MODEL;FILENAME=m2;DATE=31/12/08", "FILENAME=none;DATE=01/01/01",
                             "CLASS=EXTRA;FILENAME=e1;DATE=01/01/09", "CLASS=MODEL;FILENAME=m3;DATE=31/12/08",
                             "CLASS=FLYINGSITE;FILENAME=s1;DATE=01/01/09"})
        entries.emplace_back(line);
    // Classes come in the order of their numbers, 0 to 3, and within a class the older date comes
    // first. Seven entries go in and six come out, as "none" has class 4.
    vxGui_updates::sortEntries(entries);
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.fileName);
    EXPECT_EQ(names, (std::vector<std::string>{"p1", "m2", "m3", "m1", "s1", "e1"}));  // equal dates keep their order
}

TEST(UpdateListing, StartUpDecisionLooksForTheFirstNewEntry) {
    struct decisionCase {
        const char* lastDate;
        std::vector<std::string> lines;
        std::vector<bool> installed;
        int expected;
    };
    // The result is the index of the first entry that is not installed and is dated strictly after
    // lastDate, or -1. In the last case 01/01/08 is too old, so 05/01/09 at index 1 is found and
    // 06/01/09 is not reached.
    const decisionCase cases[] = {
        {"", {"CLASS=MODEL;DATE=01/01/09"}, {false}, 0},                  // never looked: every dated entry is new
        {"01/01/09", {"CLASS=MODEL;DATE=01/01/09"}, {false}, -1},         // the same day
        {"01/01/09", {"CLASS=MODEL;DATE=02/01/09"}, {false}, 0},          // a day later
        {"01/01/09", {"CLASS=MODEL;DATE=02/01/20"}, {true}, -1},          // installed, however new
        {"01/01/09", {"DATE=02/01/09"}, {false}, 0},                      // class 4 counts too
        {"01/01/09", {"DATE=01/01/08", "DATE=05/01/09", "DATE=06/01/09"}, {false, false, false}, 1},  // the first only
    };
    for (const auto& c : cases) {
        std::vector<vxUpdateEntry> entries;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            entries.emplace_back(c.lines[i]);
            // Set by hand, because an entry built straight from its line has not been matched with
            // an installed list.
            entries.back().installed = c.installed[i];
        }
        EXPECT_EQ(vxGui_updates::firstNewerEntry(entries, c.lastDate), c.expected) << c.lastDate << " " << c.lines[0];
    }
}

TEST(UpdateListing, RequestPathsAreBuiltFromCheckedParts) {
    std::string reason;
    EXPECT_TRUE(vxGui_updates::checkPackageName("models/pack one.crv", reason));
    // The slash between folders stays as it is, while characters with a meaning in a URL are
    // escaped; '%' itself becomes %25, so the name can be decoded back unchanged.
    EXPECT_EQ(vxGui_updates::requestPath("models/pack one.crv"), "/files/models/pack%20one.crv");
    EXPECT_EQ(vxGui_updates::requestPath("a?b#c%.crv"), "/files/a%3Fb%23c%25.crv");
    // Empty parts, "." and ".." are refused wherever they stand, also at the end, and so is a name
    // of 300 characters.
    for (const std::string& bad : std::vector<std::string>{"", "a//b.crv", "./a.crv", "a/..", "a/", std::string(300, 'a')})
        EXPECT_FALSE(vxGui_updates::checkPackageName(bad, reason)) << bad;
}
