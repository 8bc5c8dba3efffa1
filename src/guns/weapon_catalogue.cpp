#include "guns/weapon_catalogue.h"

namespace fireline {

const StringTable& weapon_table() {
    static const std::string _ = " ";
    static const StringTable t = {
        {"Colt M1895", "P", "3", "1", "1", _, _, "1", _, _, _, _},
        {"MG6", "P", "3", "1", "1", _, _, "1", _, _, _, _},
        {"MG8", "P", "1", _, _, "1", _, _, _, _, _, _},
        {"MG10", "P", "1", "1", "1", _, _, _, _, _, _, _},
        {"type 99", "P", _, "1", "1", _, _, _, _, _, _, _},
        {"MG1", "P", "3", "1", "1", _, _, _, _, _, _, _},
        {"MG7", "P", "1", "1", "1", _, _, _, _, _, _, _},
        {"MG4", "P", "1", "1", "1", _, _, _, "1", _, _, _},
        {"PKM", "P", "3", "1", "1", _, _, _, _, _, _, _},
        {"MG2", "P", "1", "1", "1", _, _, _, _, _, _, _},
        {"Chauchat", "P", "1", "1", "1", _, _, _, _, _, _, _},
        {"MG3", "P", "3", "1", "1", _, _, _, _, _, _, _},
        {"Huot", "P", "1", _, "1", _, _, _, _, _, _, _},
    };
    return t;
}

const StringTable& weapon_descriptions() {
    static const StringTable t = {
        {"M1895", "CARTRIGE BELT SIZE: 50\nAction:Gas-operated,lever actuated\nCALIBER: 6x55SR"},
        {"MG6", "MAGAZINE SIZE: 30\nMODES: Gas-operated\nCALIBER: .303 British"},
        {"MG8", "CARTRIGE BELT SIZE: 50\nMODES: Full Auto\nCALIBER: 7.62 x 39mm"},
        {"MG10", "MAGAZINE SIZE: 30\nMODES: Full Auto\nCALIBER: 7.62 x 39MM"},
        {"Type 99", "MAGAZINE SIZE: 30\nAction:Gas-operated\nCARTRIDGE: 7.7\u00d758mm Arisaka"},
        {"MG1", "CARTRIGE BELT SIZE: 50\nAction: Recoil-reducing action\nCARTRIDGE: .50 BMG"},
        {"MG7", "MAGAZINE SIZE: 30\nMODES: Full Auto\nCALIBER: 7.62 x 39MM"},
        {"MG4", "CARTRIGE BELT SIZE: 50\nMODES: Full Auto\nCALIBER 7.62 x 39MM"},
        {"PKM", "CARTRIGE BELT SIZE: 50\nACTION: Gas-operated, open bolt\nCARTRIDGE: 7.62\u00d754mmR"},
        {"MG2", "CARTRIGE BELT SIZE: 50\nMODES: Full Auto\nCALIBER: 12.7x99MM"},
        {"Chauchat", "MAGAZINE CURVED, SIZE: 20\nAction:Long recoil with gas assist\nCALIBER: 8\u00d750mmR"},
        {"MG3", "CARTRIGE BELT SIZE: 50\nMODES: Full Auto\nCALIBER: 7\u00d757mm Mauser"},
        {"Huot", "MAGAZINE SIZE: 25\nAction: Gas operated\nCARTRIDGE: .303 British"},
    };
    return t;
}

bool shows_button(const StringTable& table, int row, int k) {
    if (row < 0 || row >= static_cast<int>(table.size())) return false;
    const auto& r = table[static_cast<std::size_t>(row)];
    if (k < 0 || k >= static_cast<int>(r.size())) return false;
    return r[static_cast<std::size_t>(k)] != " ";
}

}  // namespace fireline
