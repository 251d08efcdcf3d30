/*
 * Declares the launcher window's tests, which Qt Test runs as private slots, each between the
 * fixture's init() and cleanup(); a "_data" slot supplies the rows for its namesake.
 */
#pragma once

#include "LauncherFixture.h"

class KestroWindowTest : public LauncherFixture
{
    Q_OBJECT

private slots:
    void startsWithOutlookWithoutSettings();
    void storedAppIdPreselects_data();
    void storedAppIdPreselects();
    void windowMatchesItsForm();
    void listHoldsTheSixApplicationsInOrder();
    void choosingAnEntryShowsItsPicture_data();
    void choosingAnEntryShowsItsPicture();
    void choiceIsStoredOnExit();
    void closingAnyOtherWayStoresTheChoiceToo();
    void dataFolderIsCreatedPrivate();
    void unusableDataFolderFallsBackToProgramFolder();
    void lookLoadsCompletely();
};
