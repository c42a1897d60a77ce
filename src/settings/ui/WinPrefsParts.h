#pragma once

// The preferences window's size and the widths of its section list and its
// pages, which the window's own files share.

namespace {

constexpr int kWidth = 803;
constexpr int kHeight = 468;
constexpr int kListWidth = 166;
constexpr int kPageWidth = 637;

}  // namespace
