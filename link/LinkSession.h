#pragma once
// What one established link shares between the user-interface thread, the timer thread and the link
// thread: the start-up state, the events, the request flag and the line.
#include "DriverKit.h"
#include "Event.h"
#include "SerialPort.h"
#include "UartPrimitives.h"
#include "WinDriver.h"
#include "WinTypes.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <stop_token>

class CommunicationClass;

struct LinkSession {
    LinkSession(BYTE family, bool overUart, WinDriverHandle winDriver)
        : family(family), overUart(overUart), winDriver(winDriver) {
        uart.driver = winDriver;
    }

    const BYTE family;
    // The MOR link over the UART's registers (Windows 95 and NT 4), else over the kit or the port.
    const bool overUart;
    // The device whose sleep paces the tick.
    const WinDriverHandle winDriver;
    std::atomic<BYTE> linkState{0};
    Event initEvent{Event::Mode::ManualReset};
    Event tick{Event::Mode::AutoReset};
    std::atomic<bool> requestPending{false};
    std::stop_source timerStop;

    // The line; closed by whichever side ends the link first.
    std::mutex portMutex;
    KSHandle kitPort = 0;
    BYTE* kitBlock = nullptr;
    SerialPort kelmPort;
    UartLine uart;

    void ClosePorts();
};

// Sleeps for the given time (scaled by the delay clock) unless a stop is requested first; false when stopped.
bool Pause(std::stop_token stop, std::chrono::milliseconds time);
// Waits for the next tick; false when a stop was requested.
bool WaitTick(std::stop_token stop, LinkSession& session);

void TimerThreadProc(std::stop_token stop, LinkSession& session);
void MorUartCommThreadProc(std::stop_token stop, CommunicationClass& comm, LinkSession& session);
void MorKitCommThreadProc(std::stop_token stop, CommunicationClass& comm, LinkSession& session);
void KelmCommThreadProc(std::stop_token stop, CommunicationClass& comm, LinkSession& session);

// The MOR link runs over the UART's registers on Windows 95 and NT 4.
bool UsesUartLink();

// True on a link thread (it closes its own link without waiting for itself).
bool OnLinkThread();
void MarkLinkThread();
