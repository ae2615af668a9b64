// slot-buffer: a producer and a consumer of one slot buffer, here in one
// process and in ordinary memory; two processes would map the same shared
// memory and the consumer would attach with FSubscribe.
#include <convtaux/library_start_up.h>
#include <convtaux/slot_buffer.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

int main()
{
    using namespace convtaux;

    // The library first: the buffers' records take the program's name from it.
    StartLibraryModules();

    // Four items of 64 bytes.
    TOBuffer producer;
    TPError *err = nullptr;
    producer.Pinit(1, 0, 1, 4, 64, bmShared, err);   // failures go to ./slot-buffer.LOG
    const auto size = static_cast<std::size_t>(producer.TotalSize());
    auto block = std::make_unique<std::uint8_t[]>(size);
    if (err == nullptr || producer.FAlloc(block.get())->Code != 0)
        return 1;

    std::uint8_t *data = nullptr;
    const std::uint16_t id = producer.FGetItem(data);
    if (data == nullptr)
        return 1;
    const char text[] = "hello through slot 0";
    std::memcpy(data, text, sizeof text);
    if (producer.FSendItem(id)->Code != 0)
        return 1;

    // The consumer's side: a sent item is read, then released.
    TOBuffer consumer;
    consumer.Pinit(1, 0, 1, 4, 64, bmShared, err);
    if (consumer.FSubscribe(block.get(), size)->Code != 0)
        return 1;
    for (std::uint16_t i = 0; i < consumer.StateItemCount(); ++i) {
        const ItemState state = consumer.ItemStateOf(i);
        TItemDesc desc{};
        std::uint8_t *item = nullptr;
        if (state.used == 1 && state.sent == kSentYes && consumer.ReadItem(i, desc, item)) {
            std::printf("item %u: %.64s\n", static_cast<unsigned>(i), reinterpret_cast<const char *>(item));
            consumer.FKillItem(i);
        }
    }
    const bool released = producer.ItemStateOf(id).used == 0;
    FinalizeMessageLinkModule();
    return released ? 0 : 1;
}
