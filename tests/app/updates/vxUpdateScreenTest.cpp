#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"
#include "tests/app/updates/updatesTestSupport.h"

namespace {

// One program update and three models, two of them installed.
void serveFourEntries(updatesProgram& p) {
    p.server.route("/files/update_file_listing.crv",
                   {200, "CLASS=MODEL;FILENAME=models/m3.crv;DESCRIPTION=Third;DATE=03/01/09;SIZE=3\n"
                         "CLASS=MODEL;FILENAME=models/m1.crv;DESCRIPTION=First;DATE=01/01/09;SIZE=1\n"
                         "CLASS=PROGRAM;FILENAME=p1.crv;DESCRIPTION=Program;DATE=05/01/09;SIZE=9\n"
                         "CLASS=MODEL;FILENAME=models/m2.crv;DESCRIPTION=Second;DATE=02/01/09;SIZE=2\n"});
    p.start(false, "01/01/01", "m1.crv;01/01/09;1;\nm2.crv;02/01/09;2;\n");
}

// The texts of a table column, row by row.
std::vector<std::string> columnTexts(int column) {
    std::vector<std::string> out;
    auto* table = static_cast<simGuiTable*>(updatesProgram::element("table_updates"));
    for (simGuiTableElement* cell : table->getColumnAt(column)->cells)
        out.push_back(cell->element->getName() + "=" + cell->element->getText());
    return out;
}

}  // namespace

TEST(UpdatesScreen, ListsTheNewUpdatesByKindWithTheirCounts) {
    updatesProgram p;
    serveFourEntries(p);
    ASSERT_TRUE(p.sim->started());
    p.openScreen();
    ASSERT_NE(p.element("table_updates"), nullptr);
    EXPECT_EQ(p.element("messageBox_dialog"), nullptr) << "the waiting box is gone";
    EXPECT_EQ(g_zarnOptions->lastUpdateCheckDate, vxGui_updates::today());
    // Sorted: the program update, then the models by date; the installed ones hidden, so the
    // row names skip their indexes, and the header counts every model.
    EXPECT_EQ(columnTexts(1), (std::vector<std::string>{"header_label=Program updates (1)", "button_ignore_0=Ignore",
                                                       "header_label=Models (3)", "button_ignore_3=Ignore"}));
    EXPECT_EQ(columnTexts(2)[3], "label_description_3=Third");
    EXPECT_EQ(columnTexts(3)[3], "label_date_3=03/01/09");
    EXPECT_EQ(columnTexts(4)[1], "label_size_0=9 KB");
    // Opened again, the screen comes to the front: no second screen, no second listing.
    p.openScreen();
    EXPECT_EQ(p.server.requests().size(), 1u);
    EXPECT_EQ(p.element("check_install_1"), nullptr);
    EXPECT_EQ(p.element("check_install_0")->getValue(), 1.0f);
    // It comes to the front whole: its controls stay drawn over its frame.
    p.sim->frames(1);
    const auto& drawn = g_guiManager->getDrawList();
    auto place = [&](const char* name) { return std::find(drawn.begin(), drawn.end(), p.element(name)); };
    for (const char* control : {"table_updates", "button_install", "button_cancel", "updates_button_exit"}) {
        ASSERT_NE(place(control), drawn.end()) << control;
        EXPECT_LT(std::distance(drawn.begin(), place("updates")), std::distance(drawn.begin(), place(control)))
            << control;
    }

    // Show installed: the hidden rows come back, their install cell shaded.
    p.element("checkOnlyShowNew")->setValue(1);
    p.call("func_updates_onShowInstalledChanged", {"checkOnlyShowNew"});
    ASSERT_NE(p.element("check_install_1"), nullptr);
    EXPECT_EQ(p.element("check_install_1")->getValue(), 0.0f);
    auto* table = static_cast<simGuiTable*>(p.element("table_updates"));
    EXPECT_EQ(table->getColumnAt(0)->cells[3]->colour.alpha, 55);
    EXPECT_EQ(table->rowCount(), 6);

    // A row's check boxes change their entry; a stale index changes nothing.
    p.element("check_install_3")->setValue(0);
    p.call("func_updates_itemInstallChanged", {"check_install_3"});
    EXPECT_FALSE(updateListing[3].selected);
    p.element("button_ignore_0")->setValue(1);
    p.call("func_updates_itemIgnore", {"button_ignore_0"});
    EXPECT_TRUE(updateListing[0].ignored);
    p.element("check_install_0")->setDataPointer(0, reinterpret_cast<void*>(intptr_t(99)));
    p.call("func_updates_itemInstallChanged", {"check_install_0"});

    // Select all selects the hidden installed entries too; clear all clears every one.
    p.element("checkOnlyShowNew")->setValue(0);
    p.call("func_updates_onShowInstalledChanged", {"checkOnlyShowNew"});
    p.call("func_updates_onSelectAll");
    for (const auto& e : updateListing) EXPECT_TRUE(e.selected) << e.fileName;
    EXPECT_EQ(p.element("check_install_3")->getValue(), 1.0f);
    p.call("func_updates_onClearAll");
    for (const auto& e : updateListing) EXPECT_FALSE(e.selected) << e.fileName;

    // The screen's check box sets the start-up check when the screen closes.
    p.element("checkAutoCheck")->setValue(1);
    p.call("func_updates_onCancel");
    EXPECT_TRUE(g_zarnOptions->default_showHelperDialogs[3]);
    EXPECT_EQ(updateConnection, nullptr);
    p.sim->frames(2);
    EXPECT_EQ(p.element("table_updates"), nullptr);
    EXPECT_EQ(p.server.connectionCount() >= 1, true);
}

// A listing line with a malformed date or size still offers its package: the pilot sees its row
// (the size read as 0, the date as the server wrote it).
TEST(UpdatesScreen, AnEntryWithAMalformedDateOrSizeIsListed) {
    updatesProgram p;
    p.server.route("/files/update_file_listing.crv",
                   {200, "CLASS=MODEL;FILENAME=models/odd.crv;DESCRIPTION=Odd date;DATE=2009-01-03;SIZE=-7\n"
                         "CLASS=MODEL;FILENAME=models/m1.crv;DESCRIPTION=First;DATE=01/01/09;SIZE=1\n"});
    p.start(false, "01/01/01", "");
    ASSERT_TRUE(p.sim->started());
    p.openScreen();
    ASSERT_NE(p.element("table_updates"), nullptr);
    ASSERT_EQ(updateListing.size(), 2u);
    // The odd entry's row: its description, its date as written and its size.
    auto shows = [](int column, const std::string& text) {
        for (const std::string& cell : columnTexts(column))
            if (cell.size() >= text.size() && cell.compare(cell.size() - text.size(), text.size(), text) == 0) return true;
        return false;
    };
    EXPECT_TRUE(shows(2, "=Odd date"));
    EXPECT_TRUE(shows(3, "=2009-01-03"));
    EXPECT_TRUE(shows(4, "=0 KB"));
    EXPECT_EQ(columnTexts(1)[0], "header_label=Models (2)");
}

TEST(UpdatesScreen, AConnectionFailureIsLoggedAndShownWithABoxThatClosesTheScreen) {
    {
        updatesProgram p;
        std::string address;
        {
            testSupport::httpTestServer gone;
            address = gone.address();
        }
        p.start(false, "01/01/01", "", address);
        p.openScreen();
        EXPECT_NE(p.sim->log().find("vxGui_updates::onInitialise - connection failed\n"), std::string::npos);
        EXPECT_NE(p.sim->log().find("Message:\n  No connection\n"), std::string::npos);
        ASSERT_NE(p.element("messageBox_buttonA"), nullptr);
        EXPECT_EQ(p.element("messageBox_buttonB"), nullptr);
        EXPECT_EQ(updateConnection, nullptr);
        EXPECT_EQ(g_zarnOptions->lastUpdateCheckDate, "01/01/01") << "no listing: the last look stays as it was";
        p.element("messageBox_buttonA")->callFunctionString("func_updates_onCancel", true);
        p.sim->frames(2);
        EXPECT_EQ(p.element("table_updates"), nullptr);
        EXPECT_EQ(p.element("messageBox_dialog"), nullptr);
    }
    updatesProgram q;
    q.server.route("/files/update_file_listing.crv", {500, "<html>broken</html>"});
    q.start(false, "01/01/01");
    q.openScreen();
    EXPECT_NE(q.sim->log().find("vxGui_updates::onInitialise - file retrieval failed\n"), std::string::npos);
    EXPECT_EQ(g_zarnOptions->lastUpdateCheckDate, "01/01/01");
}
