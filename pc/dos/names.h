// File names across the DOS layer: the program's are code page 437, the disk's UTF-8.
//
// Principles of operation: a program name becomes the disk's byte for byte below 80h
// and through its glyph's UTF-8 above; a disk name comes back the other way. A disk
// name that does not come back whole (a character code page 437 lacks, bytes that are
// not UTF-8) is shown with '?' for each such character, made unique in its folder
// with "~2", "~3", ... before the extension, and remembered: that shown name leads
// back to the disk's name for as long as the program runs. Program thread only.
#ifndef PC_DOS_NAMES_H
#define PC_DOS_NAMES_H

#include <string>

namespace pc::dos_names {

// The disk's path for a path the program gives, one component at a time.
std::string to_disk(const std::string& program_path);

// The name the program sees for disk_name, an entry of the folder disk_folder (a
// path as to_disk gives it).
std::string to_program(const std::string& disk_folder, const std::string& disk_name);

// A program name against a DOS wildcard, case ignored: '*' takes any run of
// characters, '?' any one; "NAME.*" finds NAME too.
bool matches(const char* pattern, const char* name);

// The DOS error of a host errno for a file call: 2 file not found, 3 path not
// found, 4 too many open files, 5 access denied.
int dos_error(int error);

// Every remembered name forgotten (tests).
void forget();

}  // namespace pc::dos_names

#endif
