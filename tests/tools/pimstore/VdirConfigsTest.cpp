// The vdirs that khard, khal, todoman and vdirsyncer name in their configuration files, as
// `pimstore sources` lists them and `pimstore init --from` takes them.

#include "tests/platform/outlook/StoreFixture.h"

#include <filesystem>
#include <fstream>

namespace {
namespace fs = std::filesystem;

// Each test gets its own tool configuration and folders under the fixture's Home(): Config()
// writes the text that pimstore is to parse, Folder() makes the directories that text points to.
class VdirConfigsTest : public StoreFixture
{
protected:
    void Config(const std::string& relative, const std::string& text) const
    {
        // The same "config" folder is where pimstore's own profiles.ini is read back from at the
        // end of the test.
        const fs::path path = fs::path(Home()) / "config" / relative;
        fs::create_directories(path.parent_path());
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // tool runs.
        std::ofstream(path) << text;
    }
    std::string Folder(const std::string& relative) const
    {
        const fs::path path = fs::path(Home()) / relative;
        fs::create_directories(path);
        // The path comes back absolute and without a trailing slash, the form in which the tool
        // has to print it.
        return path.string();
    }
};

TEST_F(VdirConfigsTest, EachProgramsConfigurationNamesItsFolders)
{
    const std::string family = Folder("contacts/family");
    const std::string work = Folder("calendars/work");
    const std::string home = Folder("calendars/home");
    const std::string books = Folder("sync/books");
    Folder("sync/books/default");
    Folder("sync/books/friends");
    Config("khard/khard.conf", "[addressbooks]\n[[family]]\npath = ~/contacts/family/\n[general]\neditor = vim\n");
    // One calendar is named directly, the other entry is a pattern over the same parent.
    // calendars/work therefore matches twice and is expected twice, the second time under its
    // folder name and not as "all".
    Config("khal/config", "[calendars]\n[[work]]\npath = $HOME/calendars/work\ntype = calendar\n"
                          "[[all]]\npath = ~/calendars/*\ntype = discover\n");
    Config("todoman/config.py", "# todoman\npath = \"~/calendars/*\"\ndate_format = \"%Y-%m-%d\"\n");
    // Only the filesystem storage has local folders, so books_remote and status_path must give no
    // row.
    Config("vdirsyncer/config", "[general]\nstatus_path = \"~/.vdirsyncer/status/\"\n"
                                "[storage books_local]\ntype = \"filesystem\"\npath = \"~/sync/books/\"\n"
                                "fileext = \".vcf\"\n[storage books_remote]\ntype = \"carddav\"\n"
                                "url = \"https://dav.example.org/\"\n");

    const ToolRun run = Pimstore({"sources"});
    // Skipping empty parts drops the piece after the last line break, which would otherwise count
    // as a ninth row.
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    const auto line = [](QStringList fields) { return fields.join('\t'); };
    const QString q = QString::fromStdString(family);
    // The order counts too: calendars/work is created first, yet a pattern must list home before
    // work.
    EXPECT_EQ(lines, (QStringList{
                         line({"khard", "family", "contacts", q}),
                         line({"khal", "work", "calendar", QString::fromStdString(work)}),
                         line({"khal", "home", "calendar", QString::fromStdString(home)}),
                         line({"khal", "work", "calendar", QString::fromStdString(work)}),
                         line({"todoman", "home", "tasks", QString::fromStdString(home)}),
                         line({"todoman", "work", "tasks", QString::fromStdString(work)}),
                         line({"vdirsyncer", "books_local/default", "contacts", QString::fromStdString(books + "/default")}),
                         line({"vdirsyncer", "books_local/friends", "contacts", QString::fromStdString(books + "/friends")}),
                     }))
        << run.err.toStdString();

    // A profile takes its folders from those names.
    EXPECT_EQ(Pimstore({"init", "Mine", "--from", "khard:family"}).status, 0);
    // This second init uses the same profile name, and the contacts folder from the first must
    // survive it, as the checks on profiles.ini show.
    EXPECT_EQ(Pimstore({"init", "Mine", "--from", "todoman:work"}).status, 0);
    const ToolRun unknown = Pimstore({"init", "Mine", "--from", "khal:nowhere"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.err.contains("khal's configuration names no folder \"nowhere\"")) << unknown.err.toStdString();
    std::ifstream profiles(Home() + "/config/pimstore/profiles.ini");
    const std::string ini((std::istreambuf_iterator<char>(profiles)), {});
    EXPECT_NE(ini.find("Contacts=" + family), std::string::npos) << ini;
    EXPECT_NE(ini.find("Tasks=" + work), std::string::npos) << ini;
}
} // namespace
