/*
 * Serves a fake Outlook to the adapter under test, so that loading and deleting run without the
 * real program. SetUp registers a class factory; from there a caller goes from the application to
 * a namespace, to a folder in m_defaultFolders, to its collections and items. A test fills
 * m_defaultFolders before the adapter loads, then looks at the adapter's records, at m_deleted and
 * at the captured log. References are counted from SetUp to TearDown, so adapters must have let go
 * of their objects by the time TearDown runs.
 */
#pragma once
// A test fixture with a scripted Outlook registered as "Outlook.Application": default folders,
// folders with items and sub-folders, items with properties and "Delete".

#include "common/outlook/OlAddr.h"
#include "common/outlook/OlComm.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/DispatchObject.h"
#include "platform/portable/OleText.h"

#include "DebugLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// A scripted Outlook object model. The fixture holds one reference to every item and folder and
// gives them back at the end; collections are made afresh for every "Items"/"Folders" read, as
// Outlook does. DispatchObject::LiveCount() then shows any reference an adapter forgot.
class ScriptedOutlookTest : public ::testing::Test
{
protected:
    using Properties = std::map<OleString, std::function<HRESULT(VARIANT*)>>;

    // The thread enters the automation runtime as the program does at its start.
    void SetUp() override
    {
        CoInitialize(nullptr);
        ClassRegistry::Reset();
        // The baseline is taken before the test makes any object, so TearDown compares against it
        // and not against zero.
        m_liveBefore = DispatchObject::LiveCount();
        // The factory and the methods below capture the fixture, so they read m_defaultFolders at
        // call time; a folder added after SetUp is still found.
        ClassRegistry::Register(OLESTR("Outlook.Application"), [this](IUnknown** object) {
            auto* app = new DispatchObject;
            app->AddMethod(
                OLESTR("GetNameSpace"),
                [this](const DISPPARAMS&, VARIANT* result) { return VariantAttachDispatch(result, MakeNameSpace()); },
                1, 1);
            *object = static_cast<IDispatch*>(app);
            return S_OK;
        });
    }

    void TearDown() override
    {
        // The fixture's own references go first; otherwise the count below would include each item
        // and folder it still holds.
        for (IDispatch* object : m_owned)
            object->Release();
        m_owned.clear();
        // The registered factory holds a pointer to this fixture, so it must not outlive the test.
        ClassRegistry::Reset();
        EXPECT_EQ(DispatchObject::LiveCount(), m_liveBefore) << "an automation object was not given back";
        EXPECT_EQ(OlBaseUtil::GetUseCount(), 0);
        CoUninitialize();
    }

    DispatchObject* MakeNameSpace()
    {
        auto* nameSpace = new DispatchObject;
        nameSpace->AddMethod(
            OLESTR("GetDefaultFolder"),
            [this](const DISPPARAMS& args, VARIANT* result) {
                // The id starts at 0, which is what gets looked up if ArgLong does not fill it in.
                LONG id = 0;
                DispatchObject::ArgLong(args, 0, &id);
                auto found = m_defaultFolders.find(id);
                // A default folder the test did not set up answers with a failure, not with an
                // empty folder.
                if (found == m_defaultFolders.end())
                    return static_cast<HRESULT>(E_FAIL);
                // Objects the fixture keeps go out through VariantSetDispatch and freshly made
                // ones through VariantAttachDispatch; the fixture still has its own reference to
                // release in TearDown.
                return VariantSetDispatch(result, found->second);
            },
            1, 1);
        return nameSpace;
    }

    // Takes over the reference that came with creation. TearDown releases once per entry, so an
    // object must be passed here only once.
    DispatchObject* Own(DispatchObject* object)
    {
        m_owned.push_back(object);
        return object;
    }

    // A collection over `objects`, with Outlook's "Count" of them; a null entry answers with a
    // number, which ends the walk.
    static DispatchObject* MakeCollection(std::vector<IDispatch*> objects)
    {
        // The collection keeps bare pointers, so its objects must live as long as it does; those
        // from Folder and Item last until TearDown.
        auto* collection = new DispatchObject;
        // The callbacks are copies of one another's state, so the position is shared; GetNext then
        // goes on from where GetFirst left it.
        auto position = std::make_shared<std::size_t>(0);
        auto next = [objects, position](VARIANT* result) -> HRESULT {
            if (*position >= objects.size())
                return S_OK; // empty result: no object
            // The position moves on before the entry is judged. For {a, null, b}, GetFirst gives
            // a, the first GetNext gives the number 7 and a second one would give b.
            IDispatch* object = objects[(*position)++];
            return object ? VariantSetDispatch(result, object) : VariantSetLong(result, 7);
        };
        collection->AddMethod(OLESTR("GetFirst"), [next, position](const DISPPARAMS&, VARIANT* result) {
            *position = 0;
            return next(result);
        });
        collection->AddMethod(OLESTR("GetNext"), [next](const DISPPARAMS&, VARIANT* result) { return next(result); });
        // Null entries are counted too, so "Count" can be larger than the number of objects a walk
        // gets.
        const LONG count = LONG(objects.size());
        collection->AddProperty(OLESTR("Count"), [count](VARIANT* result) { return VariantSetLong(result, count); });
        return collection;
    }

    // A failing nameStatus or itemsStatus makes just that property fail when it is read; the rest
    // of the folder still answers.
    DispatchObject* Folder(const std::string& name, std::vector<IDispatch*> items,
                           std::vector<IDispatch*> subFolders = {}, HRESULT nameStatus = S_OK,
                           HRESULT itemsStatus = S_OK)
    {
        auto* folder = Own(new DispatchObject);
        folder->AddProperty(OLESTR("Name"), [name, nameStatus](VARIANT* r) {
            return FAILED(nameStatus) ? nameStatus : VariantSetString(r, Utf8ToWide(name));
        });
        folder->AddProperty(OLESTR("Items"), [items, itemsStatus](VARIANT* r) {
            return FAILED(itemsStatus) ? itemsStatus : VariantAttachDispatch(r, MakeCollection(items));
        });
        folder->AddProperty(OLESTR("Folders"),
                            [subFolders](VARIANT* r) { return VariantAttachDispatch(r, MakeCollection(subFolders)); });
        return folder;
    }

    // An item with the given properties and a "Delete" that records `label` in m_deleted.
    DispatchObject* Item(const std::string& label, Properties properties, HRESULT deleteStatus = S_OK)
    {
        // The item is owned by the fixture and stays alive after "Delete", which changes nothing
        // but m_deleted.
        auto* item = Own(new DispatchObject);
        for (auto& [name, getter] : properties)
            item->AddProperty(name, getter);
        item->AddMethod(OLESTR("Delete"), [this, label, deleteStatus](const DISPPARAMS&, VARIANT*) {
            // Any status other than S_OK leaves m_deleted as it was, so a refused deletion can be
            // told from a done one.
            if (deleteStatus == S_OK)
                m_deleted.push_back(label);
            return deleteStatus;
        });
        return item;
    }

    static std::function<HRESULT(VARIANT*)> Text(const std::string& text)
    {
        return [text](VARIANT* r) { return VariantSetString(r, Utf8ToWide(text)); };
    }
    static std::function<HRESULT(VARIANT*)> Long(LONG value)
    {
        return [value](VARIANT* r) { return VariantSetLong(r, value); };
    }
    static std::function<HRESULT(VARIANT*)> Bool(bool value)
    {
        return [value](VARIANT* r) { return VariantSetBool(r, value); };
    }
    static std::function<HRESULT(VARIANT*)> Date(DATE value)
    {
        return [value](VARIANT* r) { return VariantSetDate(r, value); };
    }

    // The last name doubles as the label, so m_deleted lists last names, and two contacts with the
    // same one cannot be told apart there.
    DispatchObject* Contact(const std::string& first, const std::string& last, DATE modified = 40000.0,
                            HRESULT deleteStatus = S_OK)
    {
        return Item(last, {{OLESTR("FirstName"), Text(first)},
                           {OLESTR("LastName"), Text(last)},
                           {OLESTR("LastModificationTime"), Date(modified)},
                           {OLESTR("Categories"), Text("Friends")}},
                    deleteStatus);
    }

    // Reads one text from each record in the manager's order. The record type follows from what
    // GetFirst returns, so a call names neither type. An empty manager gives an empty vector.
    template <class Mgr>
    static std::vector<std::string> Column(Mgr* mgr, std::string (*field)(typename std::remove_pointer_t<
                                                                           decltype(mgr->GetFirst())>*))
    {
        std::vector<std::string> out;
        for (auto* rec = mgr->GetFirst(); rec; rec = mgr->GetNext())
            out.push_back(field(rec));
        return out;
    }

    static std::vector<std::string> LastNames(OlAddrUtil& adapter)
    {
        return Column(adapter.GetDataMgr(), +[](CommAddrRec* r) { return std::string(r->LastName); });
    }

    // Gives one name per contact, not per folder: two contacts from the same folder yield its name
    // twice.
    static std::vector<std::string> FolderNames(OlAddrUtil& adapter)
    {
        return Column(adapter.GetDataMgr(), +[](CommAddrRec* r) { return std::string(r->SrcData->FolderName); });
    }

    std::map<LONG, IDispatch*> m_defaultFolders;
    std::vector<IDispatch*> m_owned;
    std::vector<std::string> m_deleted;
    long m_liveBefore = 0;
    DebugLogCapture m_log;
};

// Counts messages equal to the whole text; one that merely contains it is not counted.
inline long CountMessages(const DebugLogCapture& log, const std::string& text)
{
    auto messages = log.Messages();
    return std::count(messages.begin(), messages.end(), text);
}
