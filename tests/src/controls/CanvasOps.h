#pragma once
// The primitives of one kind that a painter recorded on a headless canvas, in order.
#include <vector>

#include "platform/vcl/Canvas.h"

inline std::vector<TCanvasOp> OpsOf(const TCanvas& canvas, TCanvasOp::Kind kind) {
    std::vector<TCanvasOp> out;
    for (const auto& op : canvas.Ops())
        if (op.Op == kind) out.push_back(op);
    return out;
}
