#pragma once
#include "db/SqlWhere.h"

#include <QString>

class Tfm_BaseList;

// The selection service: a chooser dialog (the list window of the referred table in selection
// mode) or a type-ahead lookup that settles typed text without a dialog when exactly one record
// matches. After OK, Key holds the chosen record's key (for destinations, category '017', its
// NUMFIELD) and Text its code, name or number; with free text, Key is empty and Text the text.
class TRefer {
public:
    QString Key;
    QString Text;

    // Returns QDialog::Accepted or Rejected.
    int Choose(const QString& listName, const QString& kind = QString(), const QString& includeStopped = QString(),
               const QString& partnerType = QString());
    int Lookup(const QString& listName, const QString& typed, const db::SqlWhere& extraCondition = {}, int mustPick = 0,
               const QString& kind = QString());
    // Frees the dialog left by the last Choose or Lookup of that name.
    static void Release(const QString& listName);

    // The column shown as Text for a chooser ("CODE", "NAME", "BILLNO"); empty for unknown names.
    static QString textColumn(const QString& listName);
    static bool allowsFreeText(const QString& listName);
    static QString classOf(const QString& listName);  // "fm_Car" → "Tfm_Car"

private:
    int runDialog(const QString& listName, const QString& kind, bool includeStopped, const QString& partnerType);
    void takeCurrent(Tfm_BaseList* list, const QString& listName, const QString& kind);
};
