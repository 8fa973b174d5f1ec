#pragma once
#include <string>
#include <vector>

// One row of a control table: a named control the models read, or a group heading.
struct vxControlDefinition {
    std::string name;          // empty in a group heading
    std::string displayName;
    bool keysAllowed = false;  // the keyboard may drive it
    bool groupHeader = false;
    bool singleKey = false;    // one key as a switch; keys allowed without it means a key pair

    // The program's two control tables, in the order the profile editor shows them.
    static const std::vector<vxControlDefinition>& detailedTable();
    static const std::vector<vxControlDefinition>& simpleTable();
};
