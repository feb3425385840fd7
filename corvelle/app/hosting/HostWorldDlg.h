#pragma once
// "Host World" (template 186): the port, visibility and security of a world
// hosted here, and whether its port takes new connections.
#include "classlib.h"

class VulkServer;

class CHostWorldDlg : public CDialog {
public:
    // Reads the server's port, safety level and visibility, or the
    // configured "host-port" and "host-visibility" when no port is open.
    CHostWorldDlg(CWnd* parent, VulkServer* server);

    int m_port;
    int m_visibility;   // 0 public, 1 private, 2 invisible; -1 none chosen
    int m_security;     // 0 trusted, 1 safe, 2 ultrasafe
    int m_disallow;     // close the port to new connections
    int m_noPort;       // 1: no live port; the port is the configured default, saved on OK

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
