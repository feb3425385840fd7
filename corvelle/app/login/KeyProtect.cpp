/*
 * Turns a string into base64 text through the Windows data protection calls, and back. Both
 * directions ask for the same entropy blob, so a field opens only with the salt it was written
 * with. Neither direction lets the system show a prompt; failure comes back as an empty string or
 * as false.
 */
#include "app/login/KeyProtect.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

namespace {

// Fixed extra entropy, so other programs of the same user that protect data
// do not read these fields by accident.
DATA_BLOB Entropy()
{
    // Static because the returned blob only points at these bytes. Changing them makes fields
    // already stored unreadable. The length leaves out the closing zero, giving 18 bytes.
    static char salt[] = "corvelle saved key";
    DATA_BLOB b;
    b.pbData = reinterpret_cast<BYTE*>(salt);
    b.cbData = sizeof salt - 1;
    return b;
}

// The volatile pointer keeps the compiler from dropping writes to memory that is freed straight
// afterwards.
void Wipe(void* p, size_t n)
{
    volatile unsigned char* c = static_cast<volatile unsigned char*>(p);
    while (n--)
        *c++ = 0;
}

} // namespace

std::string ProtectText(const std::string& text)
{
    if (text.empty())
        return std::string();
    DATA_BLOB in, out = {}, entropy = Entropy();
    in.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(text.data()));
    in.cbData = DWORD(text.size());
    if (!CryptProtectData(&in, L"key", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::string();
    DWORD chars = 0;
    std::string encoded;
    // With no buffer the first call only reports the size, closing zero included; the second sets
    // chars to the length without it.
    if (CryptBinaryToStringA(out.pbData, out.cbData, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, nullptr, &chars) &&
        chars) {
        std::vector<char> buf(chars);
        if (CryptBinaryToStringA(out.pbData, out.cbData, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, buf.data(),
                                 &chars))
            encoded.assign(buf.data(), chars);
    }
    LocalFree(out.pbData);
    // Some systems still end the text with a line break.
    while (!encoded.empty() && (encoded.back() == '\n' || encoded.back() == '\r' || encoded.back() == '\0'))
        encoded.pop_back();
    return encoded;
}

bool UnprotectText(const std::string& field, std::string& text)
{
    text.clear();
    if (field.empty())
        return false;
    DWORD size = 0;
    if (!CryptStringToBinaryA(field.c_str(), DWORD(field.size()), CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                              nullptr) ||
        !size)
        return false;
    std::vector<BYTE> raw(size);
    if (!CryptStringToBinaryA(field.c_str(), DWORD(field.size()), CRYPT_STRING_BASE64, raw.data(), &size, nullptr,
                              nullptr))
        return false;
    DATA_BLOB in, out = {}, entropy = Entropy();
    in.pbData = raw.data();
    in.cbData = size;
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    text.assign(reinterpret_cast<char*>(out.pbData), out.cbData);
    // The plain text must be overwritten before the free, or it would linger in the released heap
    // block.
    Wipe(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}
