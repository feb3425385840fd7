// The skin reader and the parameter-text parser of the core. Beyond not
// crashing: a skin read, written and read again gives the same model, text and
// checksum; a parameter value in the saved form reads back as it was; parameter
// records apply to every element kind without harm.
#include "mirelith/skin.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const char* s = reinterpret_cast<const char*>(data);

    IFace face;
    face.Read(s, size);
    std::string text = face.WriteText();
    IFace again;
    again.Read(text.c_str());
    if (!again.Equals(face) || again.checksum != face.checksum || again.WriteText() != text ||
        again.GetStatusCount() != 0)
        std::abort();
    IFace copy(face);
    IFace& self = copy;
    copy = self;
    if (!copy.Equals(face))
        std::abort();

    std::string z(s, size);
    IParam* params = nullptr;
    IString status;
    int count = IFace::StringToParams(z.c_str(), &params, &status);
    if (count < 0 || (count > 0 && !params))
        std::abort();
    // A value written in the saved form ("name = value" lines) reads back whole.
    for (int i = 0; i < count; ++i) {
        char* f = params[i].value.Format();
        if (!f)
            continue;
        std::string line = std::string("e.p = ") + f + "\n";
        std::free(f);
        IParam* back = nullptr;
        if (IFace::StringToParams(line.c_str(), &back) != 1 || !(back[0].value == params[i].value))
            std::abort();
        delete[] back;
    }
    for (int kind = 1; kind <= IElem::KindMacro; ++kind) {
        IElem* e = kind == IElem::KindMenu    ? static_cast<IElem*>(new IMenuElem("m"))
                   : kind == IElem::KindMacro ? static_cast<IElem*>(new IMacroElem("m"))
                                              : IWindowElem::type2elem(kind, "e");
        e->SetParams(params, count);
        e->GetParams(params, count);
        IElem* c = e->Clone();
        if (!c->Equals(*e))
            std::abort();
        delete c;
        delete e;
    }
    delete[] params;
    return 0;
}
