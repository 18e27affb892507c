#pragma once
#include <QDate>
#include <QString>

#include <functional>

namespace db {
class Connection;
}

// Fills an empty fleet database with believable demo data, dated around `today`:
// departments, every dictionary category, partners, staff and drivers, users with roles,
// rights and fleets, VIP guests, parts, fuel/charging and ETC cards with top-ups, vehicles in
// three fleets, requests in every state, returned trips and vehicles out, fuel records,
// maintenance with line items (some vehicles at the workshop), fees, income, inspections and
// insurance (some falling due within a week), violations, accidents, leave (some drivers away)
// and rows in both message queues.
//
// `scale` multiplies the number of vehicles, staff and requests; from scale 4 on the history
// of each vehicle grows as well (scale 100 gives 2,000 vehicles and about a million operating
// records). The rules of the database keep states, names, figures and balances as the data
// goes in, exactly as for data entered through the client.
class DemoData {
public:
    struct Options {
        int scale = 1;
        QDate today = QDate::currentDate();
        // Stored for the demo users: empty gives the empty password, otherwise its hash.
        QString userPasswordHash;
        std::function<void(const QString&)> log;
    };

    struct Counts {
        int vehicles = 0;
        int staff = 0;
        int requests = 0;
        int trips = 0;
        int operatingRecords = 0;  // fuel, fees, violations, accidents, inspections, insurance,
                                   // maintenance, leave, income
    };

    // Throws db::DbError on a refused statement (nothing of the current batch stays) and
    // std::runtime_error when the database already holds vehicles or staff.
    static Counts fill(db::Connection& conn, const Options& options);
};
