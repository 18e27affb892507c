#pragma once
#include "client/framework/Tfm_DM.h"
#include "common/OperatorContext.h"

#include <memory>

// The data module attached to `params` and signed in as the administrator, as the login leaves it.
inline std::unique_ptr<Tfm_DM> signInAdmin(const db::ConnectionParams& params) {
    auto dm = std::make_unique<Tfm_DM>();
    dm->connection().open(params);
    OperatorContext::set(dm->connection(), QStringLiteral("ADMIN"));
    dm->changeSession([&](Session& s) {
        s.UserCode = QStringLiteral("ADMIN");
        s.UserName = QStringLiteral("管理员");
        s.IsAdmin = true;
        s.FleetFilter = QStringLiteral("ALL");
    });
    return dm;
}
