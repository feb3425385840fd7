#pragma once
// Handle-to-wrapper maps behind FromHandle: permanent wrappers are registered by
// their owners; temporary ones are made on demand and freed by DeleteTemps.
#include <unordered_map>
#include <vector>

#include "cl_wnd.h"

template <class H, class T>
class ClHandleMap {
public:
    // cleaner: the owner's DeleteTempMap, run by the application at idle
    // once this map has made a temporary wrapper.
    explicit ClHandleMap(void (*cleaner)() = nullptr) : m_cleaner(cleaner) {}

    void SetPermanent(H h, T* obj) { if (h) m_permanent[h] = obj; }
    void RemovePermanent(H h, T* obj)
    {
        auto it = m_permanent.find(h);
        if (it != m_permanent.end() && it->second == obj)
            m_permanent.erase(it);
    }
    T* LookupPermanent(H h) const
    {
        auto it = m_permanent.find(h);
        return it == m_permanent.end() ? nullptr : it->second;
    }
    T* LookupTemporary(H h) const
    {
        auto it = m_temporary.find(h);
        return it == m_temporary.end() ? nullptr : it->second;
    }
    // The permanent wrapper, else the temporary one, made by make(h) if new.
    template <class Make>
    T* FromHandle(H h, Make make)
    {
        if (!h)
            return nullptr;
        if (T* p = LookupPermanent(h))
            return p;
        if (T* t = LookupTemporary(h))
            return t;
        T* t = make(h);
        if (m_cleaner) {
            AfxAddTempMapCleaner(m_cleaner);
            m_cleaner = nullptr;
        }
        m_temporary[h] = t;
        m_temps.push_back(t);
        return t;
    }
    // Frees the temporary wrappers; detach(t) must release t's handle unowned.
    template <class Detach>
    void DeleteTemps(Detach detach)
    {
        auto temps = std::move(m_temps);
        m_temps.clear();
        m_temporary.clear();
        for (T* t : temps) {
            detach(t);
            delete t;
        }
    }
    // A wrapper that lets go of its handle (Detach, delete) stops standing for
    // it; a temporary wrapper itself lives on until DeleteTemps.
    void Release(H h, T* obj)
    {
        RemovePermanent(h, obj);
        auto it = m_temporary.find(h);
        if (it != m_temporary.end() && it->second == obj)
            m_temporary.erase(it);
    }

private:
    std::unordered_map<H, T*> m_permanent;
    std::unordered_map<H, T*> m_temporary;
    std::vector<T*> m_temps;
    void (*m_cleaner)();
};
