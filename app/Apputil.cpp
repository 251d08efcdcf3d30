/*
 * Defines the one option set that the rules and pages share.
 */
#include "app/Apputil.h"

AppOption g_AppOption;
