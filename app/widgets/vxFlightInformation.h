#pragma once
#include <string>
#include <vector>

#include "app/model/vxFlightInformationData.h"
#include "app/widgets/vxWidget.h"

// One read-out of the flight-information panel: its label, value and display unit.
struct vxFlightInformationRow {
    std::string label, value, unit;
};

// The panel of read-outs about the flown model and the program (frame rate, resolution,
// altitude, speeds, headings, wind, throttle, gear, control surfaces, rotor values), the rows
// chosen in its options dialog, laid out in as many columns and lines as its size allows.
class vxFlightInformation : public vxWidget {
public:
    vxFlightInformation();
    ~vxFlightInformation() override;
    void showOptions() override;
    void draw() override;
    void loadResources() override;
    void releaseResources() override;

    // The rows of the enabled show-data flags in the panel's order.
    void buildRows(std::vector<vxFlightInformationRow>& rows) const;
    // Where the panel's rows go: columns, lines, and for each placed row its column's left edge
    // and width and its line's top.
    struct cell {
        float x, y, width;
        int column;
    };
    struct layout {
        int columns = 1, lines = 1;
        std::vector<cell> cells;  // one per placed row
        bool more = false;        // rows remain that did not fit ("...")
    };
    static layout arrange(int rowCount, float x, float y, float w, float h);

    // The show-data index of each panel row, in the panel's order.
    static const int rowOrder[19];

    vxFlightInformationData flightData;
    // What was drawn in the last frame, for the tests: the texts and the separators.
    std::vector<vxFlightInformationRow> drawnRows;
    int separatorsDrawn = 0;
    bool ellipsisDrawn = false;

    // The options dialog's two buttons (script functions).
    static int onOptionsAccept(struct lua_State* L);
    static int onOptionsCancel(struct lua_State* L);
};

extern vxFlightInformation* g_flightInformation;
