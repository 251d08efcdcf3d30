#pragma once
// The vdirs that khard, khal, todoman and vdirsyncer keep, as their configuration files under
// $XDG_CONFIG_HOME name them:
//   khard/khard.conf        [addressbooks] [[NAME]] path = DIR
//   khal/config             [calendars] [[NAME]] path = DIR (a glob with type = discover)
//   todoman/config.py       path = "GLOB"   (each folder it matches is a task list)
//   vdirsyncer/config       [storage NAME] type = "filesystem", path = DIR, fileext = ".vcf"/".ics"
//                           (each sub-folder of DIR is a collection; DIR itself when it has none)
// A leading "~" and $VARIABLEs in a path are expanded as those programs do.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

struct VdirSource
{
    QString program; // khard, khal, todoman, vdirsyncer
    QString name;    // as `pimstore init --from PROGRAM:NAME` names it
    QString kind;    // contacts, calendar, tasks or calendar-or-contacts
    std::string path;
};

class VdirConfigs
{
public:
    // Every vdir the four programs' configuration files name; `problems` gets a line for each file
    // that exists and cannot be read.
    static std::vector<VdirSource> Find(QStringList* problems);
    // The vdir that "PROGRAM:NAME" names; false, with the reason, when there is none.
    static bool Resolve(const QString& reference, VdirSource* source, QString* problem);
    // A path as the programs take it: "~" is the home folder, $NAME and ${NAME} the environment's;
    // without a trailing "/".
    static std::string ExpandPath(const std::string& path);
};
