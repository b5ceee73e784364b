/*
 * Simulates the WinDriver device in process. A single global Device, guarded by one mutex, holds
 * the open handles and the registered cards keyed by id. Registering a card opens a SerialPort and
 * wraps it in a Uart16550Model. A transfer finds the card whose range holds its address and passes
 * the offset to the model as the register. Interrupts run through each card's stop_source: enable
 * makes a fresh one, wait blocks in the model with its token, and disable or unregister requests
 * stop, so the waiting thread ends with kWaitEnded.
 */
#include "WinDriver.h"

#include "SerialPort.h"
#include "Tick.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace {

// One registered card: its half-open I/O range [base, base + length), its interrupt handle (0 when
// registered without an interrupt item), the port its model drives, and whether its interrupt is
// enabled. It is held by shared_ptr, so a caller that copied it keeps using it after
// unregistration drops it from the map.
struct Card {
    DWORD base = 0;
    DWORD length = 0;
    DWORD interruptHandle = 0;
    SerialPort port;
    std::unique_ptr<Uart16550Model> uart;
    // Replaced on each enable, because a stop_source that has been stopped stays stopped; each
    // wait takes its token from the current one.
    std::stop_source interruptStop;
    bool interruptEnabled = false;
};

// Reached only through TheDevice; the mutex guards every field, and IsOpenLocked and Overlaps
// expect the caller to hold it.
struct Device {
    std::mutex mutex;
    bool openFails = false;
    DWORD version = kWinDriverVersion;
    // Driver handles and card ids come from this one counter, which starts at 1 so that 0 stays
    // free for kNoWinDriver and for a failed cardHandle: open gives 1, then the first registration
    // gives card id 2.
    DWORD nextHandle = 1;
    std::set<WinDriverHandle> handles;
    std::map<DWORD, std::shared_ptr<Card>> cards;
};

Device& TheDevice() {
    static Device device;
    return device;
}

bool IsOpenLocked(Device& device, WinDriverHandle handle) {
    return device.handles.count(handle) != 0;
}

// An address belongs to a card when it lies in its half-open range: a card at 0x300 with length 8
// covers 0x300 through 0x307. Returns null when the handle is not open or no card matches.
std::shared_ptr<Card> CardAt(WinDriverHandle handle, DWORD address) {
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    if (!IsOpenLocked(device, handle)) {
        return nullptr;
    }
    for (const auto& [id, card] : device.cards) {
        if (address >= card->base && address < card->base + card->length) {
            return card;
        }
    }
    return nullptr;
}

std::shared_ptr<Card> CardOfInterrupt(WinDriverHandle handle, DWORD interruptHandle) {
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    if (!IsOpenLocked(device, handle)) {
        return nullptr;
    }
    for (const auto& [id, card] : device.cards) {
        if (card->interruptHandle == interruptHandle) {
            return card;
        }
    }
    return nullptr;
}

// Looks only at the first itemCount items, capped at the array size so a large itemCount cannot
// read past the array, and returns the first item of the type.
WinDriverItem* ItemOf(WinDriverCard& card, DWORD type) {
    for (DWORD i = 0; i < card.itemCount && i < std::size(card.items); ++i) {
        if (card.items[i].type == type) {
            return &card.items[i];
        }
    }
    return nullptr;
}

// Two half-open ranges overlap when each one starts before the other ends. A card at 0x300 with
// length 8 and a request at 0x304 with length 8 overlap (0x304 < 0x308 and 0x300 < 0x30C); a
// request at 0x308 does not.
bool Overlaps(const Device& device, DWORD base, DWORD length) {
    for (const auto& [id, card] : device.cards) {
        if (base < card->base + card->length && card->base < base + length) {
            return true;
        }
    }
    return false;
}

} // namespace

// While a test has set openFails, every open returns kNoWinDriver; otherwise each call gets a new
// handle.
WinDriverHandle WinDriverOpen() {
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    if (device.openFails) {
        return kNoWinDriver;
    }
    const WinDriverHandle handle = device.nextHandle++;
    device.handles.insert(handle);
    return handle;
}

// Erasing an unknown handle does nothing. Cards are not tied to a handle, so they stay registered
// and any other open handle still reaches them.
void WinDriverClose(WinDriverHandle handle) {
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    device.handles.erase(handle);
}

bool WinDriverGetVersion(WinDriverHandle handle, WinDriverVersionInfo& info) {
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    if (!IsOpenLocked(device, handle)) {
        return false;
    }
    info.version = device.version;
    // Major is version / 100 and minor is version % 100 with two digits: 600 gives "WinDriver
    // V6.00" and 1023 gives "WinDriver V10.23". snprintf cuts the text at the buffer size.
    std::snprintf(info.text, sizeof info.text, "WinDriver V%u.%02u",
                  static_cast<unsigned>(device.version / 100), static_cast<unsigned>(device.version % 100));
    return true;
}

bool WinDriverRegisterCard(WinDriverHandle handle, WinDriverCard& card) {
    // Cleared first so that every failed return leaves 0.
    card.cardHandle = 0;
    const WinDriverItem* io = ItemOf(card, kItemIo);
    WinDriverItem* irq = ItemOf(card, kItemInterrupt);
    if (io == nullptr || io->length == 0) {
        return false;
    }
    auto registered = std::make_shared<Card>();
    registered->base = io->base;
    registered->length = io->length;
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    // The overlap check, the port open and the emplace all run under one lock, so two concurrent
    // registrations cannot both claim the same range.
    if (!IsOpenLocked(device, handle) || Overlaps(device, io->base, io->length)) {
        return false;
    }
    // When the port fails to open, nothing is registered and the id counter is not advanced.
    if (registered->port.Open(card.portDevice) != PortError::None) {
        return false;
    }
    registered->uart = std::make_unique<Uart16550Model>(registered->port);
    const DWORD id = device.nextHandle++;
    // The card's id doubles as its interrupt handle and is written back into the caller's
    // interrupt item, but only when the card has one.
    if (irq != nullptr) {
        registered->interruptHandle = id;
        irq->interruptHandle = id;
    }
    device.cards.emplace(id, std::move(registered));
    card.cardHandle = id;
    return true;
}

// The card leaves the map under the mutex, and its stop is requested after the lock is released.
// That signals the token any WinDriverWaitInterrupt took from it, and gone keeps the card alive
// until this returns.
bool WinDriverUnregisterCard(WinDriverHandle handle, WinDriverCard& card) {
    std::shared_ptr<Card> gone;
    {
        Device& device = TheDevice();
        std::lock_guard lock(device.mutex);
        const auto it = device.cards.find(card.cardHandle);
        if (!IsOpenLocked(device, handle) || it == device.cards.end()) {
            return false;
        }
        gone = std::move(it->second);
        device.cards.erase(it);
    }
    gone->interruptStop.request_stop();
    card.cardHandle = 0;
    return true;
}

bool WinDriverTransferByte(WinDriverHandle handle, WinDriverTransfer& transfer) {
    const auto card = CardAt(handle, transfer.port);
    if (!card) {
        return false;
    }
    // The register is the offset into the card's range: port 0x303 on a card at 0x300 reaches
    // register 3.
    const int reg = static_cast<int>(transfer.port - card->base);
    switch (transfer.command) {
    case kTransferReadByte:
        transfer.value = card->uart->Read(reg);
        return true;
    case kTransferWriteByte:
        card->uart->Write(reg, transfer.value);
        return true;
    default:
        return false;
    }
}

// The handle and a non-zero length are checked under the mutex, and the sleep itself runs without
// the lock. Each thread keeps its own TickClock, rebuilt only when the requested length differs
// from its last one, so repeated equal sleeps share one clock.
bool WinDriverSleep(WinDriverHandle handle, const WinDriverSleepRequest& request) {
    {
        Device& device = TheDevice();
        std::lock_guard lock(device.mutex);
        if (!IsOpenLocked(device, handle) || request.micros == 0) {
            return false;
        }
    }
    thread_local std::optional<TickClock> clock;
    thread_local DWORD period = 0;
    if (!clock || period != request.micros) {
        clock.emplace(std::chrono::microseconds(request.micros));
        period = request.micros;
    }
    clock->WaitNext();
    return true;
}

// Enabling a second time fails until the interrupt is disabled. The returned count is the model's
// count at enable time, which the next wait passes back to the model.
bool WinDriverEnableInterrupt(WinDriverHandle handle, WinDriverInterrupt& interrupt) {
    interrupt.enableResult = 0;
    const auto card = CardOfInterrupt(handle, interrupt.handle);
    if (!card) {
        return false;
    }
    std::lock_guard lock(TheDevice().mutex);
    if (card->interruptEnabled) {
        return false;
    }
    card->interruptEnabled = true;
    card->interruptStop = std::stop_source{};
    interrupt.count = card->uart->InterruptCount();
    interrupt.enableResult = 1;
    return true;
}

// A card that is gone or not enabled ends the wait at once with kWaitEnded; false is returned only
// when no card matched. The token is copied under the mutex, and the blocking wait runs without
// it.
bool WinDriverWaitInterrupt(WinDriverHandle handle, WinDriverInterrupt& interrupt) {
    const auto card = CardOfInterrupt(handle, interrupt.handle);
    std::stop_token stop;
    {
        std::lock_guard lock(TheDevice().mutex);
        if (!card || !card->interruptEnabled) {
            interrupt.waitResult = kWaitEnded;
            return card != nullptr;
        }
        stop = card->interruptStop.get_token();
    }
    interrupt.count = card->uart->WaitInterrupt(interrupt.count, stop);
    // kWaitEnded when stop was requested by disable or unregister, otherwise 0.
    interrupt.waitResult = stop.stop_requested() ? kWaitEnded : 0;
    return true;
}

bool WinDriverDisableInterrupt(WinDriverHandle handle, WinDriverInterrupt& interrupt) {
    const auto card = CardOfInterrupt(handle, interrupt.handle);
    if (!card) {
        return false;
    }
    std::lock_guard lock(TheDevice().mutex);
    // Requesting stop on the current source ends a wait in progress; a later enable builds a new
    // source.
    card->interruptEnabled = false;
    card->interruptStop.request_stop();
    return true;
}

bool WinDriverInterruptThread::Start(WinDriverHandle handle, DWORD interruptHandle,
                                     std::function<void()> callback) {
    // A thread that is already running is stopped first, so Start replaces it.
    Stop();
    m_Handle = handle;
    m_Interrupt = WinDriverInterrupt{};
    m_Interrupt.handle = interruptHandle;
    if (!WinDriverEnableInterrupt(handle, m_Interrupt) || m_Interrupt.enableResult == 0) {
        return false;
    }
    // The thread copies m_Interrupt and so starts from the count the enable returned. It loops
    // until a wait fails or reports kWaitEnded, and a kWaitSkipped result does not reach the
    // callback.
    m_Thread = std::jthread([this, callback = std::move(callback)] {
        WinDriverInterrupt interrupt = m_Interrupt;
        while (WinDriverWaitInterrupt(m_Handle, interrupt) && interrupt.waitResult != kWaitEnded) {
            if (interrupt.waitResult != kWaitSkipped) {
                callback();
            }
        }
    });
    return true;
}

void WinDriverInterruptThread::Stop() {
    if (!m_Thread.joinable()) {
        return;
    }
    // Disable comes before join: it requests stop on the token the thread's wait holds, so the
    // loop can end and join returns.
    WinDriverDisableInterrupt(m_Handle, m_Interrupt);
    m_Thread.join();
}

void WinDriverSetOpenFails(bool fails) {
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    device.openFails = fails;
}

void WinDriverReportVersion(DWORD version) {
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    device.version = version;
}

// Restores only the test controls; open handles and registered cards stay.
void WinDriverReset() {
    WinDriverSetOpenFails(false);
    WinDriverReportVersion(kWinDriverVersion);
}

// Matches only the exact base, not any address in the range, and checks no driver handle.
Uart16550Model* WinDriverUart(DWORD base) {
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    for (const auto& [id, card] : device.cards) {
        if (card->base == base) {
            return card->uart.get();
        }
    }
    return nullptr;
}
