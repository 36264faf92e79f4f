// CObject, run-time classes and the process-wide list of them.
#include <classlib/object.h>
#include <classlib/cstring.h>
#include <stdio.h>

// The list of registered run-time classes, newest first. Modules enter
// their classes while they load and take them out while they unload.
static CRuntimeClass* s_firstClass;
// The lock and the list head have constant initial values, so classes can register before the
// dynamic initialization of this file has run.
static SRWLOCK s_classLock = SRWLOCK_INIT;

// Links the class in through its own m_pNextClass, without allocating. The CRuntimeClass must
// therefore stay in place until the destructor has taken it out.
AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass)
{
    AcquireSRWLockExclusive(&s_classLock);
    pNewClass->m_pNextClass = s_firstClass;
    s_firstClass = pNewClass;
    ReleaseSRWLockExclusive(&s_classLock);
}

AFX_CLASSINIT::~AFX_CLASSINIT()
{
    AcquireSRWLockExclusive(&s_classLock);
    // pp points at the link that leads to the class, so the head of the list needs no special
    // case.
    for (CRuntimeClass** pp = &s_firstClass; *pp; pp = &(*pp)->m_pNextClass) {
        if (*pp == m_pClass) {
            *pp = m_pClass->m_pNextClass;
            break;
        }
    }
    ReleaseSRWLockExclusive(&s_classLock);
}

// Returns null for a class without a create function and when memory runs out. Other exceptions
// from the constructor reach the caller.
CObject* CRuntimeClass::CreateObject()
{
    if (!m_pfnCreateObject)
        return nullptr;
    try {
        return m_pfnCreateObject();
    } catch (std::bad_alloc&) {
        return nullptr;
    }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // Starts with the class itself, so a class counts as derived from itself. A null pBaseClass
    // matches nothing and gives FALSE.
    for (const CRuntimeClass* p = this; p; p = p->GetBaseClass())
        if (p == pBaseClass)
            return TRUE;
    return FALSE;
}

// If two modules register the same name, the one registered last is found. The lock is released
// before the return, so the pointer is good just as long as the module that owns the class stays
// loaded.
CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    CRuntimeClass* found = nullptr;
    AcquireSRWLockShared(&s_classLock);
    for (CRuntimeClass* p = s_firstClass; p && !found; p = p->m_pNextClass)
        if (strcmp(p->m_lpszClassName, lpszClassName) == 0)
            found = p;
    ReleaseSRWLockShared(&s_classLock);
    return found;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* p = FromName(lpszClassName);
    return p ? p->CreateObject() : nullptr;
}

// The schema 0xFFFF marks a class as not serializable, which IsSerializable tests. The null
// pointers leave it without a create function, so CreateObject returns null for it.
CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};
static AFX_CLASSINIT s_initCObject(&CObject::classCObject);

// CObject is the root: null is what ends the walk up the base classes.
CRuntimeClass* CObject::_GetBaseClass()
{
    return nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

CObject::~CObject() {}

void CObject::Serialize(CArchive&) {}

void CObject::AssertValid() const {}

void CObject::Dump(CDumpContext& dc) const
{
    dc << "a " << GetRuntimeClass()->m_lpszClassName << " at " << (const void*)this << "\n";
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    // A null object gives null, as does one of an unrelated class, so the result can be tested
    // directly.
    return pObject && pObject->IsKindOf(pClass) ? pObject : nullptr;
}

CDumpContext afxDump;

CDumpContext& CDumpContext::operator<<(LPCSTR lpsz)
{
    OutputDebugStringA(lpsz ? lpsz : "(null)");
    return *this;
}

static CDumpContext& DumpFormatted(CDumpContext& dc, const char* fmt, ...)
{
    // Enough for the single number or pointer that the operators below format; vsnprintf would cut
    // off anything longer.
    char buf[64];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return dc << buf;
}

CDumpContext& CDumpContext::operator<<(const void* p) { return DumpFormatted(*this, "$%p", p); }
CDumpContext& CDumpContext::operator<<(int n) { return DumpFormatted(*this, "%d", n); }
CDumpContext& CDumpContext::operator<<(UINT n) { return DumpFormatted(*this, "%u", n); }
CDumpContext& CDumpContext::operator<<(LONG n) { return DumpFormatted(*this, "%ld", n); }
CDumpContext& CDumpContext::operator<<(DWORD n) { return DumpFormatted(*this, "%lu", n); }
CDumpContext& CDumpContext::operator<<(double d) { return DumpFormatted(*this, "%g", d); }

CDumpContext& CDumpContext::operator<<(const CObject* pOb)
{
    if (!pOb)
        return *this << "NULL";
    // Goes through the object's Dump, so a class that overrides it controls its own text.
    pOb->Dump(*this);
    return *this;
}

CDumpContext& CDumpContext::operator<<(const CObject& ob)
{
    // Forwards the address, so both forms print the same.
    return *this << &ob;
}
