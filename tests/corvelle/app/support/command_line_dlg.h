#pragma once
// The main dialog started with a command line the test gives.
#include "app/WclientDlg.h"

#include <string>
#include <utility>
#include <vector>

namespace apptest {

class CommandLineDlg : public CWclientDlg {
public:
    // args are the words after the program name.
    explicit CommandLineDlg(std::vector<std::string> args) : m_args(std::move(args))
    {
        m_args.insert(m_args.begin(), "corvelle.exe");
    }

    BOOL OnInitDialog() override
    {
        std::vector<char*> words;
        for (auto& a : m_args)
            words.push_back(&a[0]);
        words.push_back(nullptr);
        return InitClientDialog((int)m_args.size(), words.data());
    }

    int ModalResult() const { return m_nModalResult; }

private:
    std::vector<std::string> m_args;
};

} // namespace apptest
