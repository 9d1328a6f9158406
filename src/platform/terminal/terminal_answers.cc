/*
 * Folds a terminal's replies, one at a time, into the record that tells the query loop when to
 * stop.
 */
#include "platform/terminal/terminal_answers.hh"

#include <variant>

namespace korvane {

namespace {

// Inherits each lambda's call operator, so that std::visit picks one by the reply's type.
template <typename... Takes>
struct Overloaded : Takes... {
    using Takes::operator()...;
};
template <typename... Takes>
Overloaded(Takes...) -> Overloaded<Takes...>;

}  // namespace

void TerminalAnswers::add(const TerminalReply& reply)
{
    // A limit or register report without a value keeps the earlier one.
    std::visit(Overloaded{
                   [this](const DeviceAttributes& r) {
                       sixel = sixel || r.sixel;
                       // Set even without sixel, since complete() reads only this.
                       attributes = true;
                   },
                   [this](const CellSizeReport& r) { cell = r.cell; },
                   [this](const SixelLimitReport& r) { sixel_limit = r.limit.value_or(sixel_limit); },
                   [this](const SixelRegistersReport& r) { sixel_registers = r.registers.value_or(sixel_registers); },
                   [this](const KittyGraphicsReply& r) { kitty = kitty || r.ok; },
               },
               reply);
}

}  // namespace korvane
