// A hostile shared block: the input's first bytes are the block's contents
// (header, descriptors, data; whatever the input leaves out is zero) in a heap
// block of exactly the view's size, so that AddressSanitizer stops any access
// outside it.  The last bytes of the input choose the view's size, whether
// the subscriber is an error link (items must hold a whole 720-byte record)
// and a sequence of item operations with their ids.  A subscriber attaches
// with FSubscribe, then reserves, fills, sends, reads and releases items as
// the link and the record collector do; every data area handed out is
// written or read over its full size.
#include <convtaux/status_record_codec.h>
#include "messaging/slot_buffer/buffer_module.h"
#include <convtaux/slot_block.h>
#include "messaging/slot_buffer/tobuffer.h"
#include "tests/fuzz/fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

using namespace convtaux;

enum class Operation : std::uint8_t { GetItem, SendItem, KillItem, ReadItem, AddSubscriber, KillAll, RestoreBoot };
constexpr int kOperationKinds = 7;
constexpr std::size_t kMaxOperations = 64;
constexpr std::size_t kMaxViewBytes = kBlockHeaderSize + 65536;

std::size_t ItemBytes(const TOBuffer &buffer)
{
    return std::max<std::size_t>(buffer.BuffSize(), TOBuffer::Impl::MinItemBytes(buffer));
}

void ReadItemLikeTheCollector(const TOBuffer &buffer, std::uint16_t id)
{
    TItemDesc desc{};
    std::uint8_t *data = nullptr;
    if (!buffer.ReadItem(id, desc, data) || data == nullptr || ItemBytes(buffer) == 0)
        return;
    std::vector<std::uint8_t> copy(ItemBytes(buffer));
    std::memcpy(copy.data(), data, copy.size());
    if (copy.size() >= kStatusRecordSize)
        DecodeStatusRecord(std::span<const unsigned char, kStatusRecordSize>(copy.data(), kStatusRecordSize));
}

void Run(TOBuffer &buffer, Operation operation, std::uint16_t id)
{
    switch (operation) {
    case Operation::GetItem: {
        std::uint8_t *data = nullptr;
        buffer.FGetItem(data);
        if (data != nullptr)
            std::memset(data, 0x5A, ItemBytes(buffer));
        break;
    }
    case Operation::SendItem:
        buffer.FSendItem(id);
        break;
    case Operation::KillItem:
        buffer.FKillItem(id);
        break;
    case Operation::ReadItem:
        ReadItemLikeTheCollector(buffer, id);
        break;
    case Operation::AddSubscriber:
        buffer.FAddSubscriber();
        break;
    case Operation::KillAll:
        buffer.PKillAll();
        break;
    case Operation::RestoreBoot:
        buffer.FRestorBootState();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool moduleReady = (InitSharedBufferModule(), true);
    (void)moduleReady;

    FuzzedDataProvider input(data, size);
    const std::size_t viewBytes = input.ConsumeIntegralInRange<std::size_t>(0, kMaxViewBytes);
    const bool errorLink = input.ConsumeBool();
    struct Step {
        Operation operation;
        std::uint16_t id;
    };
    std::vector<Step> steps(input.ConsumeIntegralInRange<std::size_t>(0, kMaxOperations));
    for (Step &step : steps) {
        step.operation = static_cast<Operation>(input.ConsumeIntegralInRange<int>(0, kOperationKinds - 1));
        step.id = input.ConsumeIntegral<std::uint16_t>();
    }
    const std::vector<std::uint8_t> contents = input.ConsumeRemainingBytes<std::uint8_t>();

    std::vector<std::uint8_t> view(viewBytes);
    std::copy_n(contents.begin(), std::min(contents.size(), view.size()), view.begin());

    TOBuffer buffer;
    buffer.FSubscribe(view.empty() ? nullptr : view.data(), view.size());
    const int code = buffer.Err().Code;
    FUZZ_CHECK(code == 0 || code == 6 || code == 10);
    if (errorLink)
        TOBuffer::Impl::SetMinItemBytes(buffer, kStatusRecordSize);
    for (const Step &step : steps)
        Run(buffer, step.operation, step.id);
    buffer.PDoneVirt();
    return 0;
}
