/*
 * Turns each hook a view receives into a line of one shared journal, so a test can compare the
 * order of calls across several views.
 */
#include "RecordingView.h"

#include "ScriptsGameCore/UI/RuntimeViewHandle.h"
#include "engine/core/ComponentRegistry.h"

namespace GameCore {

void RecordingView::Write(const std::string& hook, const OpenArgs& args)
{
    // The name is fetched at the first entry and then kept. A label set beforehand wins, and
    // without a handle the entry starts with the bare dot.
    if (label.empty() && InternalHandle() && InternalHandle()->config())
        label = InternalHandle()->config()->name;
    std::string entry = label + "." + hook;
    if (!args.empty()) {
        entry += "(";
        for (std::size_t i = 0; i < args.size(); ++i)
            entry += (i ? "," : "") + args[i].ToString();
        entry += ")";
    }
    journal.push_back(entry);
}

void RecordingView::OnOpen(const OpenArgs& openArgs)
{
    Write("OnOpen", openArgs);
    if (onOpenHook)
        onOpenHook(*this);
}

void RecordingView::OnShow(const OpenArgs& openArgs)
{
    UIViewBase::OnShow(openArgs);
    Write("OnShow", openArgs);
}

void RecordingView::OnHide() { Write("OnHide"); }

void RecordingView::OnClose()
{
    Write("OnClose");
    if (onCloseHook)
        onCloseHook(*this);
}

} // namespace GameCore

GC_REGISTER_COMPONENT(GameCore::RecordingView)
