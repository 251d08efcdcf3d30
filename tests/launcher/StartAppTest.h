/*
 * Checks, one private slot per case, what the launcher starts; QtTest pairs the _data slot with
 * its namesake.
 */
#pragma once

#include "LauncherFixture.h"

class StartAppTest : public LauncherFixture
{
    Q_OBJECT

private slots:
    void programFolderHasBlanks();
    void startNowStartsTheChosenProgram_data();
    void startNowStartsTheChosenProgram();
    void startNowTwiceStartsTwo();
    void startedProgramIsNotLeftAZombie();
    void missingProgramDoesNothingVisible();
    void titleOpensTheUserGuide();
};
