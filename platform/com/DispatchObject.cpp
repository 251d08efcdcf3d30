/*
 * Serves calls by name from two member tables, one passed to the constructor and one created when
 * the object first gets a member of its own. GetIDsOfNames turns a name into a number, FindMember
 * turns the number back into a member, and Invoke checks the call against that member before
 * running its handler. Handlers read their arguments through the Arg functions, which hide the
 * reversed order of the array. The reference count ends in FinalRelease, which a derived class can
 * override to keep the object alive.
 */
#include "platform/com/DispatchObject.h"

#include <atomic>

namespace {
std::atomic<long> g_liveObjects{0};

// Members of the shared table are numbered from 1 and the object's own from this base, so
// the two numberings never meet.
constexpr DISPID kOwnMemberBase = 0x10000;
} // namespace

DispatchObject::DispatchObject(const MemberTable* members) : m_sharedMembers(members)
{
    ++g_liveObjects;
}

DispatchObject::~DispatchObject()
{
    --g_liveObjects;
}

long DispatchObject::LiveCount()
{
    return g_liveObjects;
}

MemberTable& DispatchObject::OwnMembers()
{
    if (!m_ownMembers)
        m_ownMembers = std::make_unique<MemberTable>();
    return *m_ownMembers;
}

void DispatchObject::AddProperty(OleStringView name, std::function<HRESULT(VARIANT*)> getter)
{
    // Both argument limits are 0, so Invoke turns away a call with arguments before the getter is
    // reached.
    OwnMembers().Add(name, MemberKind::Property, 0, 0,
                     [getter = std::move(getter)](DispatchObject&, const DISPPARAMS&, VARIANT* result) {
                         return getter(result);
                     });
}

void DispatchObject::AddMethod(OleStringView name,
                               std::function<HRESULT(const DISPPARAMS&, VARIANT*)> method, UINT minArgs,
                               UINT maxArgs)
{
    OwnMembers().Add(name, MemberKind::Method, minArgs, maxArgs,
                     [method = std::move(method)](DispatchObject&, const DISPPARAMS& args, VARIANT* result) {
                         return method(args, result);
                     });
}

void DispatchObject::SetRunHandler(std::function<HRESULT()> handler)
{
    m_runHandler = std::move(handler);
}

HRESULT DispatchObject::OnRun()
{
    return m_runHandler ? m_runHandler() : S_OK;
}

HRESULT DispatchObject::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Both identifiers give the same pointer, because COM callers compare IUnknown pointers to
    // learn whether two interfaces belong to one object.
    if (riid == IID_IUnknown || riid == IID_IDispatch)
        *ppv = static_cast<IDispatch*>(this);
    else if (riid == IID_IRunnableObject)
        *ppv = static_cast<IRunnableObject*>(&m_runnable);
    else
        return E_NOINTERFACE;
    // This is a virtual call, so CountingDispatch counts references handed out here as well.
    AddRef();
    return S_OK;
}

ULONG DispatchObject::AddRef()
{
    return ++m_refs;
}

ULONG DispatchObject::Release()
{
    // Only an object whose life is not bound to its count (a test double) can be called here
    // after the count reached zero; it must not be freed a second time.
    if (m_refs == 0)
        return 0;
    if (--m_refs == 0) {
        // The object may be deleted by this call, so no member can be read afterwards and the
        // result is a literal 0.
        FinalRelease();
        return 0;
    }
    return m_refs;
}

void DispatchObject::FinalRelease()
{
    delete this;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (!rgszNames || !rgDispId || cNames == 0)
        return E_INVALIDARG;
    // Further names would be named arguments, which no member here takes.
    for (UINT i = 1; i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;
    rgDispId[0] = DISPID_UNKNOWN;
    if (!rgszNames[0])
        return DISP_E_UNKNOWNNAME;
    OleStringView name(rgszNames[0]);
    // The object's own table is searched first, so its member hides a shared one of the same name.
    int index = m_ownMembers ? m_ownMembers->Find(name) : -1;
    // Index 2 becomes 0x10002 in the object's own table but 3 in the shared one; FindMember undoes
    // the same offsets, so the two must change together.
    if (index >= 0)
        rgDispId[0] = kOwnMemberBase + index;
    else if (m_sharedMembers && (index = m_sharedMembers->Find(name)) >= 0)
        rgDispId[0] = index + 1;
    else
        return DISP_E_UNKNOWNNAME;
    // With further names the call fails as a whole, yet the member's own number has already been
    // filled in.
    return cNames > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

const MemberTable::Member* DispatchObject::FindMember(DISPID id) const
{
    if (id >= kOwnMemberBase)
        return m_ownMembers ? m_ownMembers->At(id - kOwnMemberBase) : nullptr;
    return m_sharedMembers ? m_sharedMembers->At(id - 1) : nullptr;
}

HRESULT DispatchObject::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                               VARIANT* pVarResult, EXCEPINFO*, UINT*)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    const MemberTable::Member* member = FindMember(dispIdMember);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    if (!pDispParams || (pDispParams->cArgs && !pDispParams->rgvarg))
        return E_INVALIDARG;
    // The flags may combine several kinds: 0x3 (method and property get) reaches either sort of
    // member, while a property put alone matches none.
    WORD wanted = member->kind == MemberKind::Property ? DISPATCH_PROPERTYGET : DISPATCH_METHOD;
    if (!(wFlags & wanted))
        return DISP_E_MEMBERNOTFOUND;
    if (pDispParams->cNamedArgs)
        return DISP_E_NONAMEDARGS;
    if (pDispParams->cArgs < member->minArgs || pDispParams->cArgs > member->maxArgs)
        return DISP_E_BADPARAMCOUNT;

    // The handler fills a local variant, so a failed call leaves the caller's untouched. On
    // success the plain assignment hands the contents over, and the local must not be cleared as
    // well. When the caller wants no result, it is cleared here to free what it holds.
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = member->handler(*this, *pDispParams, &result);
    if (FAILED(hr) || !pVarResult)
        VariantClear(&result);
    else
        *pVarResult = result;
    return hr;
}

#ifdef _WIN32
HRESULT DispatchObject::GetTypeInfoCount(UINT* pctinfo)
{
    // No type information is offered: the count is zero, and GetTypeInfo accordingly rejects every
    // index.
    if (!pctinfo)
        return E_INVALIDARG;
    *pctinfo = 0;
    return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
}
#endif

const VARIANT* DispatchObject::Arg(const DISPPARAMS& args, UINT index)
{
    if (index >= args.cArgs || !args.rgvarg)
        return nullptr;
    // Index 0 means the first argument as the caller wrote it: of three arguments, index 0 reads
    // rgvarg[2] and index 2 reads rgvarg[0].
    return &args.rgvarg[args.cArgs - 1 - index];
}

HRESULT DispatchObject::ArgLong(const DISPPARAMS& args, UINT index, LONG* value)
{
    const VARIANT* arg = Arg(args, index);
    if (!arg)
        return DISP_E_PARAMNOTFOUND;
    // A 16-bit integer is widened; no other type is converted, and *value keeps its old content on
    // failure.
    if (arg->vt == VT_I4)
        *value = arg->lVal;
    else if (arg->vt == VT_I2)
        *value = arg->iVal;
    else
        return DISP_E_TYPEMISMATCH;
    return S_OK;
}

HRESULT DispatchObject::ArgString(const DISPPARAMS& args, UINT index, OleString* value)
{
    const VARIANT* arg = Arg(args, index);
    if (!arg)
        return DISP_E_PARAMNOTFOUND;
    if (arg->vt != VT_BSTR)
        return DISP_E_TYPEMISMATCH;
    // The characters are copied, so *value stays usable after the caller has cleared its
    // arguments.
    value->assign(BstrView(arg->bstrVal));
    return S_OK;
}
