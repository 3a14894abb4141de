// The store identity as the window asks for it: a fresh record, then the data module's read.
#pragma once

#include <string>

#include "database/uDataMod.h"

namespace testsupport {

inline TDossierInfos readIdentity(TDataMod& dataMod, const std::string& path) {
    TDossierInfos infos;
    infos.Init();
    infos.DatabaseFile = path;
    dataMod.Ouverture_IBFile(infos);
    return infos;
}

}  // namespace testsupport
