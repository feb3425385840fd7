#pragma once
// What the stat and verb panels read from the core: the stat record, object
// names and icon slots, and the player's verbs. The client hands its core
// through VulkPanelCore; tests give fixtures.
#include "mirelith/types.h"

class VulkClient;

class PanelCore {
public:
    virtual ~PanelCore() {}
    // The record read in place, or null when there is none.
    virtual RVStat* PanelStats() = 0;
    virtual const char* PanelCidName(Cid object) = 0;
    virtual int PanelCidIcons(Cid object, unsigned short* slots, int max) = 0;
    virtual unsigned short PanelVerbs(const char** verbs, const char** panels, int max) = 0;
};

class VulkPanelCore : public PanelCore {
public:
    explicit VulkPanelCore(VulkClient* core) : m_core(core) {}
    RVStat* PanelStats() override;
    const char* PanelCidName(Cid object) override;
    int PanelCidIcons(Cid object, unsigned short* slots, int max) override;
    unsigned short PanelVerbs(const char** verbs, const char** panels, int max) override;

private:
    VulkClient* m_core;
};
