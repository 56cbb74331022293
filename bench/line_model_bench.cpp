// Runs every kind of send over the simulated line for each adapter class at 9600 and
// 19200 baud and prints the bytes lost and the share of the Interface 1's pace kept.
// Simulated time: the figures do not depend on this machine.
#include <chrono>
#include <cstdio>

#include "model_sends.h"

namespace {

void PrintTable(std::chrono::microseconds driverPoll) {
    std::printf("%-34s %6s  %-26s %5s  %s\n", "adapter class", "baud", "send", "lost",
                "pace kept (target >= 90%)");
    for (TAdapterClass adapter :
         {TAdapterClass::ExactReport, TAdapterClass::ChipFifo, TAdapterClass::PseudoTerminal}) {
        for (int baud : {9600, 19200}) {
            for (TModelSend kind : {TModelSend::SingleFile, TModelSend::ScreenBehindLoader,
                                    TModelSend::TapeWithPauses}) {
                const TModelSendResult result =
                    SendOverLineModel(adapter, baud, kind, {}, driverPoll);
                const bool whole = result.taken == result.sent;
                std::printf("%-34s %6d  %-26s %5zu  %5.1f%% (%.0f of %.0f bytes/s)%s\n",
                            AdapterClassName(adapter).c_str(), baud, ModelSendName(kind).c_str(),
                            result.lost, 100 * result.paceKept,
                            result.paceKept * InterfacePace(baud), InterfacePace(baud),
                            whole ? "" : "  NOT BYTE-EXACT");
            }
        }
    }
}

}  // namespace

int main() {
    std::printf("The adapter reports at once:\n");
    PrintTable({});
    std::printf("\nA USB driver that asks its adapter once a millisecond:\n");
    PrintTable(std::chrono::milliseconds(1));
    return 0;
}
