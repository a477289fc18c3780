// .DSK disk images in and out: pure functions over bytes, no file I/O.
//
// A .DSK file has no header: tracks 0 to 39 in order, each stored as the
// bytes its bit stream decodes to, starting with its sector 0 record. Two
// layouts are in use:
//   stride 2,480: the 16 records of 154 bytes, then 16 filler bytes of 00;
//     the last track's filler is left out, 99,184 bytes in all. When a
//     track's last sector was rewritten (its data one byte late) the first
//     filler byte holds its sum's high byte, and a file whose last sector was
//     rewritten ends a byte later, 99,185 bytes.
//   stride 2,464: no filler, 98,560 bytes (98,561); a rewritten last sector's
//     sum overwrites the next track's first 80.
// Readers find the layout by the track-1 ID, and the sectors by their marks.
// Images are written in the first layout, as most real ones are.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t dsk_stride = 2480;
constexpr size_t dsk_short_stride = 2464;
constexpr size_t dsk_filler_bytes = dsk_stride - dsk_short_stride;
constexpr size_t dsk_image_bytes = 40 * dsk_stride - dsk_filler_bytes; // 99,184
constexpr size_t dsk_max_bytes = 40 * dsk_stride;                      // 99,200
// Enough to hold track 1's ID field in either layout.
constexpr size_t dsk_min_bytes = dsk_short_stride + 14;

// Reads a .DSK file into a disk as the controller holds it (disk_format.h),
// write-protected or not as the host says. A file cut short is padded with
// 00 (its missing sectors are not found); damaged sectors stay damaged. On
// failure `error` is one line saying why the bytes are not a disk image
// (too small or large, no sector mark where a track should start) and `disk`
// is untouched.
bool dsk_read(const uint8_t* file, size_t size, bool write_protected, std::vector<uint8_t>& disk, std::string& error);

// A disk written out as a .DSK file of stride 2,480: each track from its
// sector 0 record (where software formatted it), 99,184 bytes, or a byte
// more when the last track's last sector was rewritten. Empty when `disk`
// is not a disk.
std::vector<uint8_t> dsk_write(const std::vector<uint8_t>& disk);
