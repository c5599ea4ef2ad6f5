#pragma once

// The administrators' rights on elements arriving, and the rights on elements
// leaving, that the store refused: gathered over a batch of rows and told to
// the operator once, with the cause.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "logical/Common/StoreResult.h"

namespace UiDataController {

class CRightsRefusal
{
    Q_DECLARE_TR_FUNCTIONS(CRightsRefusal)

public:
    // grant: the rights given on arrival; else those taken on leaving.
    explicit CRightsRefusal(bool grant) : m_grant(grant) {}
    bool Granting() const { return m_grant; }

    // The answer of one element's rights write; `what` names the element.
    void Note(const orka6300::StoreResult& answer, const QString& what);
    // Empty when every write was taken.
    QString Text() const;
    // Shows Text() when there is one.
    void Tell() const;

private:
    const bool m_grant;
    QStringList m_refused;
    orka6300::StoreResult m_answer; // the first refusal
};

} // namespace UiDataController
