#pragma once
#include "Tfm_DM.h"

#include <memory>

// The data module attached to `params` and signed in as the administrator, as the login leaves it.
inline std::unique_ptr<Tfm_DM> signInAdmin(const db::ConnectionParams& params) {
    auto dm = std::make_unique<Tfm_DM>();
    dm->sql_Con.open(params);
    dm->UserCode = QStringLiteral("ADMIN");
    dm->UserName = QStringLiteral("管理员");
    dm->IsAdmin = true;
    dm->FleetFilter = QStringLiteral("ALL");
    return dm;
}
