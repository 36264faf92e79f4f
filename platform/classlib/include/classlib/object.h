// CObject, run-time class information and dynamic creation.
//
// Every class that declares DECLARE_DYNAMIC (or DECLARE_DYNCREATE) and is
// implemented with the matching IMPLEMENT_ macro is entered into one
// process-wide list of run-time classes when its module loads and removed
// when the module unloads, so classes can be created by name from any module.
#ifndef CLASSLIB_OBJECT_H
#define CLASSLIB_OBJECT_H

#include <classlib/defs.h>

class CLASSLIB_API CRuntimeClass {
public:
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();        // null: no dynamic creation
    CRuntimeClass* (*m_pfnGetBaseClass)();  // null: the root class
    CRuntimeClass* m_pNextClass;            // the process-wide list

    // A new object of this class, or null when the class cannot be created
    // dynamically or memory runs out.
    CObject* CreateObject();
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    CRuntimeClass* GetBaseClass() const
    {
        return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr;
    }

    // The registered class of that name (case-sensitive), or null.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
    static CObject* CreateObject(LPCSTR lpszClassName);
};

// Enters a class into the process-wide list for the lifetime of its module.
struct CLASSLIB_API AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
    ~AFX_CLASSINIT();
    CRuntimeClass* m_pClass;
};

class CLASSLIB_API CObject {
public:
    // Virtual slots in this order: run-time class, destructor, Serialize,
    // AssertValid, Dump.
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* _GetBaseClass();

protected:
    CObject() {}

private:
    CObject(const CObject&) = delete;
    void operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name) \
public: \
    static CRuntimeClass class##class_name; \
    static CRuntimeClass* _GetBaseClass(); \
    virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name) \
    static CObject* CreateObject();

#define _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew) \
    CRuntimeClass* class_name::_GetBaseClass() { return RUNTIME_CLASS(base_class_name); } \
    CRuntimeClass class_name::class##class_name = { \
        #class_name, sizeof(class class_name), wSchema, pfnNew, \
        &class_name::_GetBaseClass, nullptr }; \
    static AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name)); \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    CObject* class_name::CreateObject() { return new class_name; } \
    _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// A checked downcast: p when it is of that class or derived from it, else null.
#define DYNAMIC_DOWNCAST(class_name, object) \
    ((class_name*)AfxDynamicDownCast(RUNTIME_CLASS(class_name), object))
#define STATIC_DOWNCAST(class_name, object) ((class_name*)(object))

CLASSLIB_API CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);

// Writes diagnostic text to the debugger, as CObject::Dump uses it.
class CLASSLIB_API CDumpContext {
public:
    CDumpContext() {}
    CDumpContext& operator<<(LPCSTR lpsz);
    CDumpContext& operator<<(const void* p);
    CDumpContext& operator<<(int n);
    CDumpContext& operator<<(UINT n);
    CDumpContext& operator<<(LONG n);
    CDumpContext& operator<<(DWORD n);
    CDumpContext& operator<<(double d);
    CDumpContext& operator<<(const CObject* pOb);
    CDumpContext& operator<<(const CObject& ob);
};

CLASSLIB_API extern CDumpContext afxDump;

#endif
