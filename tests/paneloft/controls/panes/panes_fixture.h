#pragma once
// The program's side for the container tests: FindPane hands out real panes
// for the names it knows, made as the program makes them (a hidden child of
// the asking keeper's window, that keeper set), and keeps them.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/pane/IPaneCtrl.h"
#include "controls/pane/IPaneKeeper.h"
#include "fixture.h"

class PaneEvents : public RecEvents {
public:
    std::set<std::string> known;
    std::vector<std::unique_ptr<CIPaneCtrl>> panes;

    explicit PaneEvents(std::set<std::string> names) : known(std::move(names)) {}
    ~PaneEvents()
    {
        // Keepers still holding these panes must not be told about them late.
        for (auto& p : panes)
            if (p) p->SetKeeper(nullptr);
    }

    CIPaneCtrl* Pane(const std::string& name)
    {
        for (auto& p : panes) {
            CString id;
            p->GetID(id);
            if (name == static_cast<const char*>(id)) return p.get();
        }
        return nullptr;
    }

    int FindPane(PaneRequest* request) override
    {
        RecEvents::FindPane(request);
        std::string name = static_cast<const char*>(request->name);
        if (!known.count(name)) return 0;
        CIPaneCtrl* pane = Pane(name);
        CWnd* into = request->keeper ? request->keeper->GetWnd() : nullptr;
        if (!pane) {
            IMainElem e(name.c_str());
            e.isPane = 1;
            e.title = ("Title " + name).c_str();
            panes.emplace_back(new CIPaneCtrl(0, into, &e));
            pane = panes.back().get();
        } else if (into) {
            pane->ShowWindow(SW_HIDE);
            pane->SetParent(into);
        }
        pane->SetKeeper(request->keeper);
        request->pane = pane;
        return 1;
    }
    int Count(const std::string& call) const
    {
        int n = 0;
        for (auto& c : calls) n += c == call;
        return n;
    }
};
