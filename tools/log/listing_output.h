#pragma once
// convtaux-log's listing on standard output, a block of records at a time:
// aligned columns (log_listing.h) or one JSON object per record.  The same
// records give the same bytes whether they come from a log file or from the
// journal.
//
//   ListingOutput out(/*json=*/false, "MSG_SERV.LOG");
//   out.ExpectIndexesUpTo(999);
//   out.Write(0, block);   // false: standard output failed (errno)
//   out.Damaged()          // a length byte over 100 was told on standard error

#include "diagnostics/log_listing.h"
#include <convtaux/status_record.h>

#include <cstdint>
#include <string>
#include <vector>

namespace convtaux {

class ListingOutput {
public:
    ListingOutput(bool json, std::string shownName);

    void ExpectIndexesUpTo(std::uint64_t lastIndex) { aligned_.ExpectIndexesUpTo(lastIndex); }
    // Prints `block`, whose first record has index `first`.
    bool Write(std::uint64_t first, const std::vector<TPError> &block);
    bool Damaged() const { return damaged_; }

private:
    bool json_;
    std::string shownName_;
    AlignedListing aligned_;
    bool damaged_ = false;
};

} // namespace convtaux
