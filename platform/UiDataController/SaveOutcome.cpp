/*
 * Words the outcome of a save from its counts and flags, one phrase for the device's part and one
 * for this client's, joined by a semicolon.
 */
#include "SaveOutcome.h"

#include <QCoreApplication>

namespace UiDataController {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("UiDataController", text); }

} // namespace

QString WhatStandsText(const QString& name, const SaveOutcome& outcome, const QString& clientPart)
{
    // With 2 of 3 writes taken this is true; with 0 or 3 of 3 it is false, and a save that asked
    // only the device then gives an empty text.
    const bool devicePartly = outcome.deviceTaken > 0 && outcome.deviceTaken < outcome.deviceAsked;
    if (!(outcome.DeviceAsked() && outcome.clientAsked) && !devicePartly)
        return QString();
    if (!outcome.AnyInForce())
        return Tr("%1: nothing was changed; the device and this client keep their earlier settings.").arg(name);
    QString text = name + QStringLiteral(": ");
    // A count of 0 gets here only when clientStands is set, as AnyInForce has ruled out the rest.
    if (outcome.deviceTaken == 0)
        text += Tr("the device's new settings are not in force (it keeps its earlier ones)");
    else if (devicePartly)
        text += Tr("only part of the device's new settings is in force");
    else
        text += Tr("the device's new settings are in force");
    if (outcome.clientAsked)
        text += QStringLiteral("; ") +
                (outcome.clientStands
                     ? Tr("the new %1 is in force").arg(clientPart)
                     : Tr("the new %1 is not in force (this client keeps its earlier one)").arg(clientPart));
    return text + QLatin1Char('.');
}

} // namespace UiDataController
