// What the log tests share: a file's bytes read and written whole, and the
// record a failing routine would report.
#pragma once

#include <convtaux/status_record.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace convtaux::log_test {

using Bytes = std::vector<unsigned char>;

inline Bytes ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline TPError ReportRecord(const std::string &exeName, const std::string &text)
{
    TPError rec{};
    rec.Enabled = 1;
    rec.Err2File = 1;
    rec.Code = 3;
    rec.SubCode = 1;
    rec.ExeName.Assign(exeName);
    rec.ErrText.Assign(text);
    return rec;
}

} // namespace convtaux::log_test
