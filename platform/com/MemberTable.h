#pragma once
// The members of an automation object class, declared once: each name maps to a property getter
// or a method. DispatchObject serves GetIDsOfNames and Invoke from such a table.
//
//     static const MemberTable& FolderMembers()
//     {
//         static const MemberTable table = MemberTable()
//             .Property(OLESTR("Name"), &Folder::GetName)
//             .Method(OLESTR("GetDefaultFolder"), &NameSpace::GetDefaultFolder, 1, 1);
//         return table;
//     }

#include "platform/com/AsciiFold.h"
#include "platform/com/Dispatch.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class DispatchObject;

enum class MemberKind
{
    Property, // read with DISPATCH_PROPERTYGET, no arguments
    Method,   // called with DISPATCH_METHOD
};

class MemberTable
{
public:
    // Fills `result` (handed in empty) and returns the call's status. `args` are in the automation
    // order, last argument first; DispatchObject::Arg reads them in call order.
    using Handler = std::function<HRESULT(DispatchObject& self, const DISPPARAMS& args, VARIANT* result)>;

    struct Member
    {
        OleString name;
        MemberKind kind;
        UINT minArgs;
        UINT maxArgs;
        Handler handler;
    };

    // Declares a member; declaring a name again (in any case) replaces the earlier member.
    MemberTable& Add(OleStringView name, MemberKind kind, UINT minArgs, UINT maxArgs, Handler handler);

    // A getter `HRESULT T::Get(VARIANT* result)` of the object class T.
    template <class T> MemberTable& Property(OleStringView name, HRESULT (T::*getter)(VARIANT*))
    {
        return Add(name, MemberKind::Property, 0, 0, PropertyHandler<T>(getter));
    }
    template <class T> MemberTable& Property(OleStringView name, HRESULT (T::*getter)(VARIANT*) const)
    {
        return Add(name, MemberKind::Property, 0, 0, PropertyHandler<T>(getter));
    }
    // A method `HRESULT T::Call(const DISPPARAMS& args, VARIANT* result)` taking minArgs to maxArgs
    // arguments; any other count fails with DISP_E_BADPARAMCOUNT before the method runs.
    template <class T>
    MemberTable& Method(OleStringView name, HRESULT (T::*method)(const DISPPARAMS&, VARIANT*),
                        UINT minArgs = 0, UINT maxArgs = 0)
    {
        return Add(name, MemberKind::Method, minArgs, maxArgs, MethodHandler<T>(method));
    }
    template <class T>
    MemberTable& Method(OleStringView name, HRESULT (T::*method)(const DISPPARAMS&, VARIANT*) const,
                        UINT minArgs = 0, UINT maxArgs = 0)
    {
        return Add(name, MemberKind::Method, minArgs, maxArgs, MethodHandler<T>(method));
    }

    // Index of the member called `name` in any case, or -1.
    int Find(OleStringView name) const;
    const Member* At(int index) const;
    std::size_t Size() const { return m_members.size(); }

private:
    template <class T, class F> static Handler PropertyHandler(F getter)
    {
        return [getter](DispatchObject& self, const DISPPARAMS&, VARIANT* result) {
            return (static_cast<T&>(self).*getter)(result);
        };
    }
    template <class T, class F> static Handler MethodHandler(F method)
    {
        return [method](DispatchObject& self, const DISPPARAMS& args, VARIANT* result) {
            return (static_cast<T&>(self).*method)(args, result);
        };
    }

    std::vector<Member> m_members;
    // name, compared without regard to case -> position in m_members
    std::unordered_map<OleString, int, FoldedNameHash, FoldedNameEqual> m_index;
};
