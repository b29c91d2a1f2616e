// The host's own classes: dac~, sink~, print and buffer~; the patcher, its inlet and
// outlet objects and its message and number boxes register from their own files.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "internal.h"

using namespace host_internal;

namespace
{

// ---------- dac~ ----------

constexpr long kMaxDacInlets = 64;

struct t_dac
{
    t_pxobject ob;
    long inlets;
    long channels[kMaxDacInlets];
};

t_class* dac_class = nullptr;

t_dac* dac_new(t_symbol*, long argc, t_atom* argv)
{
    auto* x = static_cast<t_dac*>(newobject(dac_class));
    if (argc == 0)
    {
        x->inlets = 2;
        x->channels[0] = 1;
        x->channels[1] = 2;
    }
    for (long i = 0; i < argc && x->inlets < kMaxDacInlets; ++i)
    {
        const long channel = atom_getlong(&argv[i]);
        if (argv[i].a_type == A_SYM || channel < 1 || channel > 256)
        {
            error("dac~: channel numbers run from 1 to 256");
            object_free(x);
            return nullptr;
        }
        x->channels[x->inlets++] = channel;
    }
    z_dsp_setup(&x->ob, x->inlets);
    return x;
}

t_int* dac_perform(t_int* w)
{
    dac_accumulate(static_cast<long>(w[1]), reinterpret_cast<const float*>(w[2]),
                   static_cast<long>(w[3]));
    return w + 4;
}

void dac_dsp(t_dac* x, t_signal** sp, short*)
{
    long highest = 0;
    for (long i = 0; i < x->inlets; ++i)
        highest = x->channels[i] > highest ? x->channels[i] : highest;
    dac_reserve(highest);
    for (long i = 0; i < x->inlets; ++i)
        dsp_add(dac_perform, 3, x->channels[i], sp[i]->s_vec, sp[i]->s_n);
}

// ---------- sink~ ----------

// Takes a signal and discards it: for outlets a plug-in needs connected.
struct t_sink
{
    t_pxobject ob;
};

t_class* sink_class = nullptr;

t_sink* sink_new()
{
    auto* x = static_cast<t_sink*>(newobject(sink_class));
    z_dsp_setup(&x->ob, 1);
    return x;
}

// ---------- print ----------

struct t_print
{
    t_object ob;
    t_symbol* name;
};

t_class* print_class = nullptr;
bool print_timestamps = false;

t_print* print_new(t_symbol*, long argc, t_atom* argv)
{
    auto* x = static_cast<t_print*>(newobject(print_class));
    x->name = argc > 0 && argv[0].a_type == A_SYM ? argv[0].a_w.w_sym : gensym("print");
    return x;
}

void print_anything(t_print* x, t_symbol* s, long argc, t_atom* argv)
{
    std::string args = host::atoms_text(std::vector<t_atom>(argv, argv + argc));
    if (print_timestamps)
        std::printf("@%ld ", host::vectors_run());
    std::printf("%s: %s%s%s\n", x->name->s_name, s->s_name, args.empty() ? "" : " ", args.c_str());
    std::fflush(stdout);
}

// ---------- buffer~ ----------

t_class* buffer_class = nullptr;

void buffer_size(t_buffer* x, long frames, long channels, double sample_rate)
{
    std::free(x->b_samples);
    x->b_samples = nullptr;
    frames = frames < 0 ? 0 : frames;
    channels = channels < 1 ? 1 : channels;
    const long long samples = static_cast<long long>(frames) * channels;
    if (samples > 0x7fffffffLL)
    {
        error("buffer~ %s: too large", x->b_name->s_name);
        frames = 0;
    }
    x->b_frames = static_cast<int32_t>(frames);
    x->b_nchans = static_cast<int32_t>(channels);
    x->b_size = static_cast<int32_t>(frames * channels);
    x->b_samples =
        static_cast<float*>(std::calloc(static_cast<std::size_t>(x->b_size) + 1, sizeof(float)));
    x->b_sr = static_cast<float>(sample_rate);
    x->b_1oversr = 1.0f / x->b_sr;
    x->b_msr = x->b_sr * 0.001f;
}

t_buffer* buffer_new(t_symbol*, long argc, t_atom* argv)
{
    if (argc < 1 || argv[0].a_type != A_SYM)
    {
        error("buffer~: needs a name");
        return nullptr;
    }
    auto* x = static_cast<t_buffer*>(newobject(buffer_class));
    x->b_name = argv[0].a_w.w_sym;
    const double sr = default_sample_rate();
    const double ms = argc > 1 ? atom_getfloat(&argv[1]) : 0.0;
    const long channels = argc > 2 ? atom_getlong(&argv[2]) : 1;
    const double frames = std::isfinite(ms) && ms > 0.0 ? std::floor(ms * sr / 1000.0) : 0.0;
    buffer_size(x, frames > 2147483647.0 ? 2147483647L : static_cast<long>(frames), channels, sr);
    x->b_name->s_thing = x;
    return x;
}

void buffer_free(t_buffer* x)
{
    if (x->b_name != nullptr && x->b_name->s_thing == x)
        x->b_name->s_thing = nullptr;
    std::free(x->b_samples);
}

} // namespace

namespace host_internal
{

void register_builtin_classes()
{
    register_builtin_patcher();
    register_builtin_ports();
    register_builtin_boxes();

    dac_class = class_new("dac~", dac_new, nullptr, sizeof(t_dac), nullptr, A_GIMME, A_NOTHING);
    class_addmethod(dac_class, dac_dsp, "dsp", A_CANT, A_NOTHING);
    dac_class->signal = true;
    register_class("dac~", dac_class);

    sink_class = class_new("sink~", sink_new, nullptr, sizeof(t_sink), nullptr, A_NOTHING);
    sink_class->signal = true;
    register_class("sink~", sink_class);

    print_class =
        class_new("print", print_new, nullptr, sizeof(t_print), nullptr, A_GIMME, A_NOTHING);
    class_addmethod(print_class, print_anything, "anything", A_GIMME, A_NOTHING);
    register_class("print", print_class);

    buffer_class = class_new("buffer~", buffer_new, buffer_free, sizeof(t_buffer), nullptr, A_GIMME,
                             A_NOTHING);
    register_class("buffer~", buffer_class);
}

} // namespace host_internal

namespace host
{

void set_print_timestamps(bool on)
{
    print_timestamps = on;
}

t_buffer* new_buffer(const std::string& name, long frames, long channels, double sample_rate)
{
    t_object* x = new_object("buffer~ " + name);
    if (x == nullptr)
        return nullptr;
    auto* b = reinterpret_cast<t_buffer*>(x);
    buffer_size(b, frames, channels, sample_rate);
    return b;
}

} // namespace host
