#pragma once
// A real Evolution Data Server for tests and benchmarks: a private D-Bus session bus of its own
// (no service files, so nothing starts behind the caller's back) with the source registry and the
// address book and calendar factories from Debian's evolution-data-server, all stopped when the
// object goes. The caller points HOME and the XDG folders at a temporary folder first: EDS keeps
// its sources and data there. Include this before any Qt header: GLib's headers must come first.

#include <libebook/libebook.h>
#include <libecal/libecal.h>

#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class EdsServer
{
public:
    EdsServer() = default;
    ~EdsServer() { Stop(); }
    EdsServer(const EdsServer&) = delete;
    EdsServer& operator=(const EdsServer&) = delete;

    // Starts the bus under `runFolder` (made, mode 0700) and the three services, and waits until
    // they answer. False, with the reason, when one does not come up.
    bool Start(const std::string& runFolder, std::string* problem)
    {
        ::mkdir(runFolder.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runFolder.c_str(), 1);
        // GLib ends a program with SIGTERM when its session bus closes, and Stop closes this bus
        // while EDS's libraries may still hold connections to it.
        std::signal(SIGTERM, SIG_IGN);
        const std::string socket = runFolder + "/bus";
        const std::string address = "unix:path=" + socket;
        const std::string config = runFolder + "/bus.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>"
                              << address
                              << "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                                 "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n";
        if (!Launch("dbus-daemon", {"--config-file=" + config, "--nofork"}, problem))
            return false;
        for (int i = 0; i < 100 && ::access(socket.c_str(), F_OK) != 0; ++i)
            QThread::msleep(50);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        // The factories need the registry when they start.
        if (!Launch("/usr/libexec/evolution-source-registry", {"--disable-migration"}, problem) ||
            !WaitFor("org.gnome.evolution.dataserver.Sources", problem))
            return false;
        m_registry = e_source_registry_new_sync(nullptr, nullptr);
        if (!m_registry) {
            *problem = "the source registry does not answer";
            return false;
        }
        return Launch("/usr/libexec/evolution-addressbook-factory", {"--keep-running"}, problem) &&
               Launch("/usr/libexec/evolution-calendar-factory", {"--keep-running"}, problem) &&
               WaitFor("org.gnome.evolution.dataserver.AddressBook", problem) &&
               WaitFor("org.gnome.evolution.dataserver.Calendar", problem);
    }

    void Stop()
    {
        for (EClient* client : m_clients)
            g_object_unref(client);
        m_clients.clear();
        if (m_registry)
            g_object_unref(m_registry);
        m_registry = nullptr;
        for (auto it = m_services.rbegin(); it != m_services.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(5000))
                (*it)->kill();
            (*it)->waitForFinished(5000);
        }
        m_services.clear();
    }

    // Stops the source registry alone, as if EDS had gone away.
    void StopRegistry()
    {
        if (m_services.size() > 1) {
            m_services[1]->kill();
            m_services[1]->waitForFinished(5000);
        }
        if (m_registry)
            g_object_unref(m_registry);
        m_registry = nullptr;
    }

    // A client of the source `uid`, owned by the server object; null when it cannot be opened.
    EBookClient* Book(const char* uid) { return E_BOOK_CLIENT(Connect(uid, E_CAL_CLIENT_SOURCE_TYPE_LAST)); }
    ECalClient* Calendar(const char* uid, ECalClientSourceType type) { return E_CAL_CLIENT(Connect(uid, type)); }

private:
    bool Launch(const std::string& program, const std::vector<std::string>& arguments, std::string* problem)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        QStringList args;
        for (const std::string& argument : arguments)
            args << QString::fromStdString(argument);
        process->start(QString::fromStdString(program), args);
        if (!process->waitForStarted(10000)) {
            *problem = program + " did not start; scripts/install-deps.sh installs evolution-data-server";
            return false;
        }
        m_services.push_back(std::move(process));
        return true;
    }

    // Waits until a name starting with `prefix` is owned on the bus.
    static bool WaitFor(const char* prefix, std::string* problem)
    {
        for (int i = 0; i < 300; ++i) {
            if (OnBus(prefix))
                return true;
            QThread::msleep(100);
        }
        *problem = std::string("no ") + prefix + " came up on the bus";
        return false;
    }

    static bool OnBus(const char* prefix)
    {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus)
            return false;
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "ListNames", nullptr,
                                                      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000,
                                                      nullptr, nullptr);
        bool found = false;
        if (reply) {
            GVariantIter* names = nullptr;
            g_variant_get(reply, "(as)", &names);
            const gchar* name = nullptr;
            while (g_variant_iter_loop(names, "&s", &name))
                found = found || g_str_has_prefix(name, prefix);
            g_variant_iter_free(names);
            g_variant_unref(reply);
        }
        g_object_unref(bus);
        return found;
    }

    EClient* Connect(const char* uid, ECalClientSourceType type)
    {
        if (!m_registry)
            return nullptr;
        ESource* source = e_source_registry_ref_source(m_registry, uid);
        if (!source)
            return nullptr;
        EClient* client = type == E_CAL_CLIENT_SOURCE_TYPE_LAST
                              ? e_book_client_connect_sync(source, guint32(-1), nullptr, nullptr)
                              : e_cal_client_connect_sync(source, type, guint32(-1), nullptr, nullptr);
        g_object_unref(source);
        if (client)
            m_clients.push_back(client);
        return client;
    }

    ESourceRegistry* m_registry = nullptr;
    std::vector<EClient*> m_clients;
    std::vector<std::unique_ptr<QProcess>> m_services;
};
