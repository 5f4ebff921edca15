#!/usr/bin/env python3
"""Turns the benchmark's JSON into a table and a chart.

    python3 bench/report.py build/bench/bench.json \
        --wine build/win32-bench/timing-win32.json \
        --markdown bench/results/linux-x86_64.md --png bench/results/linux-x86_64.png

Every figure is the median over the repetitions of real time per operation.
Ratios: library / call floor, and library / fastest peer (GLM, GLM with
intrinsics, Eigen) doing the same work inline; and (library - floor) / fastest
peer (or same-work peer, where there is one), the library's work beyond the
call against the peer's inline work. Where a
peer's usual call does less work than the library's formula, the peers also
run the library's own steps ("same-work": for yaw-pitch-roll their axis
rotations multiplied in the library's order, for the rotation extraction their
column normalisation before their matrix-to-quaternion); that figure and the library's ratio to it
stand beside the fastest peer. The targets of the benchmark are checked at
1,024 inputs.

--wine adds the 32-bit Windows DLL timed under Wine by bench/TimingHost.cpp
(library, call floor, stream forms and GLM's loops compiled for 32-bit
Windows, plain and with intrinsics; a JSON from before the GLM loops shows
"-" for the peer), beside the Linux ratio to the floor, with the stream
forms' targets checked against the single call and the fastest GLM loop.

The stream rows ("stream", and "copy", a plain copy of the same bytes) time
one call for all n elements; they are shown per element, against the single
call through the interface, the fastest peer's inline loop and, at
1,048,576 elements, the copy.
"""
import argparse
import json
import sys

PEERS = ("glm", "glm-simd", "eigen")
SAME_WORK = tuple(p + "-same-work" for p in PEERS)

# Operation (with F/D, else without) -> (kind, bound): "peer" = library <=
# bound x fastest peer, "same-work" = library <= bound x fastest same-work peer,
# "floor" = library <= bound x call floor.
TARGETS = {
    "RotateXF": ("peer", 1.0), "RotateYF": ("peer", 1.0), "RotateZF": ("peer", 1.0),
    "MakeAxisAngleRotationF": ("peer", 1.0), "MakePerspectiveLHF": ("peer", 1.0),
    "RotateXD": ("peer", 1.2), "RotateYD": ("peer", 1.2), "RotateZD": ("peer", 1.2),
    "InvertMatrix": ("peer", 1.0), "ExtractRotation": ("same-work", 1.0), "MakeLookAtLH": ("peer", 1.0),
    "ComputeDeterminant": ("peer", 1.3), "MatrixFromQuaternion": ("peer", 1.3),
    "MakeAxisAngleRotation": ("peer", 1.3), "MakePerspectiveLH": ("peer", 1.3),
    "MakeYawPitchRoll": ("same-work", 1.0),
    "MultiplyMatrices": ("floor", 2.2),
    "AddMatrices": ("floor", 1.5), "SubtractMatrices": ("floor", 1.5),
    "MultiplyByScalar": ("floor", 1.5), "TransposeMatrix": ("floor", 1.5),
    "LerpMatrices": ("floor", 1.5), "MakeIdentity": ("floor", 1.5),
    "TransformVector": ("floor", 1.5), "ExtractTranslation": ("floor", 1.5),
}


# Stream forms: bound x single call, bound x fastest peer; the double forms
# whose time is the C runtime's sine, cosine or tangent have their own bound
# against the single call, the product, transform, determinant, inverse,
# quaternion -> matrix, transpose and element-wise forms and the float forms
# that take a sine, cosine or tangent their own against the peers.
STREAM_SINGLE = 0.35
STREAM_SINGLE_RUNTIME_TRIG = 0.9
RUNTIME_TRIG = ("RotateXD", "RotateYD", "RotateZD", "MakeYawPitchRollD", "MakeAxisAngleRotationD",
                "MakePerspectiveLHD")
STREAM_PEER = 1.0
STREAM_PEER_TIGHT = {**{op: 0.5 for op in ("MultiplyMatrices", "TransformVector", "ComputeDeterminant",
                                            "InvertMatrix", "MatrixFromQuaternion", "TransposeMatrix",
                                            "AddMatrices", "SubtractMatrices", "MultiplyByScalar",
                                            "LerpMatrices")},
                     **{op: 0.7 for op in ("RotateXF", "RotateYF", "RotateZF", "MakeYawPitchRollF",
                                           "MakeAxisAngleRotationF", "MakePerspectiveLHF")}}
# At 1,048,576 elements: these within 1.3 x the copy of the same bytes.
STREAM_COPY = 1.3
PER_CALL_OF_N = ("stream", "copy")

# The interface's order of operations; the runs themselves come interleaved.
OPERATIONS = ("AddMatrices", "SubtractMatrices", "MultiplyMatrices", "TransformVector",
              "MatrixFromQuaternion", "MultiplyByScalar", "ComputeDeterminant", "TransposeMatrix",
              "InvertMatrix", "MakeIdentity", "ExtractRotation", "ExtractTranslation", "ExtractScale",
              "RotateX", "RotateY", "RotateZ", "MakeYawPitchRoll", "MakeAxisAngleRotation",
              "ApplyTranslation", "ApplyScale", "LerpMatrices", "MakePerspectiveLH", "MakeLookAtLH")


def interface_order(op):
    base, suffix = op[:-1], op[-1:]
    rank = OPERATIONS.index(base) if base in OPERATIONS else len(OPERATIONS)
    return (suffix != "F", rank, op)


def load(path):
    with open(path) as f:
        data = json.load(f)
    times, order = {}, []
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        op, who, n = b["run_name"].split("/")
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        per = int(n) if who in PER_CALL_OF_N else 1  # one call for n elements
        times[(op, who, int(n))] = b["real_time"] * scale / per
        if op not in order:
            order.append(op)
    return data.get("context", {}), times, sorted(order, key=interface_order)


def rows(times, order, n):
    out = []
    for op in order:
        lib, floor = times.get((op, "library", n)), times.get((op, "floor", n))
        if lib is None or floor is None:
            continue
        peers = [(times[(op, p, n)], p) for p in PEERS if (op, p, n) in times]
        best = min(peers) if peers else None
        same = [(times[(op, p, n)], p) for p in SAME_WORK if (op, p, n) in times]
        same = min(same) if same else None
        target = TARGETS.get(op, TARGETS.get(op[:-1]))
        verdict = ""
        if target:
            kind, bound = target
            reference = {"floor": floor, "peer": best and best[0], "same-work": same and same[0]}[kind]
            if reference:
                verdict = f"{'met' if lib <= bound * reference else 'MISSED'} (<= {bound} x {kind})"
        # The library's work beyond the call, against the peer's inline work:
        # the same-work peer's where there is one.
        inline = same or best
        work = (lib - floor) / inline[0] if inline else None
        out.append((op, lib, floor, lib / floor, best, lib / best[0] if best else None, work,
                    same, lib / same[0] if same else None, verdict))
    return out


def markdown(context, times, order, sizes):
    lines = []
    host = context.get("host_name", "?")
    lines.append(f"Machine: {context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz "
                 f"({host}), {context.get('date', '?')}; median of "
                 f"{context.get('repetitions', '?') if 'repetitions' in context else 'the'} repetitions.")
    lines.append("")
    for n in sizes:
        lines.append(f"**{n:,} inputs**")
        lines.append("")
        lines.append("| operation | library ns | floor ns | x floor | fastest peer ns | x peer "
                     "| (library - floor) / peer or same-work | same-work peer ns | x same-work | target |")
        lines.append("|---|---:|---:|---:|---|---:|---:|---|---:|---|")
        for op, lib, floor, rf, best, rp, work, same, rs, verdict in rows(times, order, n):
            peer = f"{best[0]:.1f} ({best[1]})" if best else "-"
            xp = f"{rp:.2f}" if rp is not None else "-"
            xw = f"{work:.2f}" if work is not None else "-"
            sw = f"{same[0]:.1f} ({same[1]})" if same else "-"
            xs = f"{rs:.2f}" if rs is not None else "-"
            lines.append(f"| {op} | {lib:.1f} | {floor:.1f} | {rf:.2f} | {peer} | {xp} | {xw} | {sw} | {xs} "
                         f"| {verdict} |")
        lines.append("")
    return "\n".join(lines)


def stream_bounds(op):
    single = STREAM_SINGLE_RUNTIME_TRIG if op in RUNTIME_TRIG else STREAM_SINGLE
    peer = STREAM_PEER_TIGHT.get(op, STREAM_PEER_TIGHT.get(op[:-1], STREAM_PEER))
    return single, peer


def stream_markdown(times, order, sizes, title="Stream forms, {n:,} elements, per element"):
    """The stream forms per element against the single call, the peers and, where timed, the copy."""
    if not any(who == "stream" for (_, who, _) in times):
        return ""
    lines = []
    for n in sizes:
        with_copy = any(who == "copy" and size == n for (_, who, size) in times)
        lines.append(f"**{title.format(n=n)}**")
        lines.append("")
        lines.append("| operation | stream ns | single call ns | x single | fastest peer ns | x peer "
                     + ("| copy ns | x copy " if with_copy else "") + "| targets |")
        lines.append("|---|---:|---:|---:|---|---:|" + ("---:|---:|" if with_copy else "") + "---|")
        for op in order:
            stream, single = times.get((op, "stream", n)), times.get((op, "library", n))
            if stream is None or single is None:
                continue
            peers = [(times[(op, p, n)], p) for p in PEERS if (op, p, n) in times]
            best = min(peers) if peers else None
            copy = times.get((op, "copy", n))
            bound_single, bound_peer = stream_bounds(op)
            verdicts = []
            if n == 1024:
                verdicts.append(f"{'met' if stream <= bound_single * single else 'MISSED'} "
                                f"(<= {bound_single} x single)")
                if best:
                    verdicts.append(f"{'met' if stream <= bound_peer * best[0] else 'MISSED'} "
                                    f"(<= {bound_peer} x peer)")
            elif copy:
                verdicts.append(f"{'met' if stream <= STREAM_COPY * copy else 'MISSED'} (<= {STREAM_COPY} x copy)")
            peer = f"{best[0]:.2f} ({best[1]})" if best else "-"
            xp = f"{stream / best[0]:.2f}" if best else "-"
            cells = [op, f"{stream:.2f}", f"{single:.1f}", f"{stream / single:.2f}", peer, xp]
            if with_copy:
                cells += [f"{copy:.2f}" if copy else "-", f"{stream / copy:.2f}" if copy else "-"]
            cells.append("; ".join(verdicts))
            lines.append("| " + " | ".join(cells) + " |")
        lines.append("")
    return "\n".join(lines)


def wine_stream_markdown(times, order):
    return stream_markdown(times, order, [1024],
                           "32-bit Windows DLL under Wine: stream forms, {n:,} elements, per element")


def wine_markdown(context, times, linux, order):
    """The single calls under Wine against the floor and GLM's loops, with the Linux ratio to the floor."""
    lines = [f"**32-bit Windows DLL under Wine, 1,024 inputs** ({context.get('date', '?')}; "
             f"median of {context.get('repetitions', '?')} repetitions; MinGW-w64 host, "
             "arguments on the stack"
             + ("; peers: GLM compiled for 32-bit Windows" if any(who in PEERS for (_, who, _) in times) else "")
             + ")", "",
             "| operation | library ns | floor ns | x floor | Linux x floor | fastest peer ns | x peer "
             "| same-work peer ns | x same-work |",
             "|---|---:|---:|---:|---:|---|---:|---|---:|"]
    for op, lib, floor, rf, best, rp, _, same, rs, _ in rows(times, order, 1024):
        ll, lf = linux.get((op, "library", 1024)), linux.get((op, "floor", 1024))
        lx = f"{ll / lf:.2f}" if ll and lf else "-"
        peer = f"{best[0]:.1f} ({best[1]})" if best else "-"
        xp = f"{rp:.2f}" if rp is not None else "-"
        sw = f"{same[0]:.1f} ({same[1]})" if same else "-"
        xs = f"{rs:.2f}" if rs is not None else "-"
        lines.append(f"| {op} | {lib:.1f} | {floor:.1f} | {rf:.2f} | {lx} | {peer} | {xp} | {sw} | {xs} |")
    lines.append("")
    return "\n".join(lines)


KERNEL_OPS = ("SinF", "CosF", "SinCosF", "TanF")
KERNEL_WHO = ("kernel", "runtime-double", "runtime-float")


def kernel_markdown(times):
    """The float trig kernel by itself against the C runtime, per call."""
    present = [op for op in KERNEL_OPS if (op, "kernel", 1024) in times]
    if not present:
        return ""
    lines = ["**Float trig kernel, one call, 1,024 angles in [-8, 8]**", "",
             "| function | kernel ns | runtime double ns | x double | runtime float ns | x float |",
             "|---|---:|---:|---:|---:|---:|"]
    for op in present:
        k, d, f = (times.get((op, who, 1024)) for who in KERNEL_WHO)
        xd = f"{k / d:.2f}" if d else "-"
        xf = f"{k / f:.2f}" if f else "-"
        lines.append(f"| {op} | {k:.1f} | {d:.1f} | {xd} | {f:.1f} | {xf} |")
    lines.append("")
    return "\n".join(lines)


def chart(times, order, n, path):
    try:
        import matplotlib
    except ImportError:
        sys.exit("the chart needs matplotlib (Debian: python3-matplotlib, run with /usr/bin/python3)")
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    contenders = ("library",) + PEERS
    colours = {"library": "#1f77b4", "glm": "#ff7f0e", "glm-simd": "#d62728", "eigen": "#2ca02c"}
    fig, axes = plt.subplots(2, 1, figsize=(14, 9))
    for ax, suffix in zip(axes, ("F", "D")):
        ops = [op for op in order if op.endswith(suffix) and (op, "floor", n) in times]
        width = 0.8 / len(contenders)
        for c, who in enumerate(contenders):
            xs, ys = [], []
            for k, op in enumerate(ops):
                if (op, who, n) in times:
                    xs.append(k + (c - 1.5) * width)
                    ys.append(times[(op, who, n)] / times[(op, "floor", n)])
            ax.bar(xs, ys, width, label=who, color=colours[who])
        ax.axhline(1.0, color="black", linewidth=0.8)
        ax.set_yscale("log")
        ax.set_xticks(range(len(ops)))
        ax.set_xticklabels([op[:-1] for op in ops], rotation=40, ha="right", fontsize=8)
        ax.set_ylabel("time / call floor")
        ax.set_title(f"{'single' if suffix == 'F' else 'double'} precision, {n:,} inputs "
                     "(peers inline, library through the interface)")
        ax.grid(axis="y", which="both", alpha=0.3)
    axes[0].legend(ncol=4, fontsize=8)
    fig.tight_layout()
    fig.savefig(path, dpi=90)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("json")
    parser.add_argument("--markdown", help="write the table here (default: stdout)")
    parser.add_argument("--png", help="write the chart here")
    parser.add_argument("--wine", help="JSON of the Windows timing host, put beside the Linux figures")
    parser.add_argument("--chart-size", type=int, default=1024)
    args = parser.parse_args()

    context, times, order = load(args.json)
    sizes = sorted({n for (_, _, n) in times})
    text = markdown(context, times, order, sizes)
    streams = stream_markdown(times, order, sizes)
    if streams:
        text += "\n" + streams
    kernel = kernel_markdown(times)
    if kernel:
        text += "\n" + kernel
    if args.wine:
        wine_context, wine_times, wine_order = load(args.wine)
        both = sorted(set(order) | set(wine_order), key=interface_order)
        text += "\n" + wine_markdown(wine_context, wine_times, times, both)
        wine_streams = wine_stream_markdown(wine_times, both)
        if wine_streams:
            text += "\n" + wine_streams
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(text + "\n")
    else:
        sys.stdout.write(text + "\n")
    if args.png:
        chart(times, order, args.chart_size, args.png)


if __name__ == "__main__":
    main()
