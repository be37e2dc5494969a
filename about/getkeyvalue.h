#pragma once

#include <stdexcept>
#include <string>

#include "platform/registry.h"

// Raised by GetKeyValue for a value that holds no data at all.
class InvalidArgument : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Read rights only: the lookup only reads. Asking for write rights as well
// (KEY_READ_WRITE) is refused under HKEY_LOCAL_MACHINE to anyone not
// elevated, and the lookup would then fail although the value is there to
// read.
inline constexpr DWord GetKeyValueAccess = KEY_READ;

// Reads value SubKeyRef of key KeyName below KeyRoot into KeyVal.
// - true: a REG_SZ gives its text (the bytes up to the length read, less one
//   trailing NUL); a REG_DWORD gives the decimal digits of its first four
//   data bytes read low byte first, shorter data counting as if padded with
//   zero high bytes and bytes past the fourth ignored; any other type leaves
//   KeyVal as it was.
// - false, KeyVal empty: the key cannot be opened, or the value cannot be
//   read (missing, longer than 1024 bytes, refused).
// - throws InvalidArgument, KeyVal untouched: the value has no data.
// An opened key is closed on every way out.
bool GetKeyValue(Registry& registry, HKey KeyRoot, const std::string& KeyName,
                 const std::string& SubKeyRef, std::string& KeyVal);
