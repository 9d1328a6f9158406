#!/usr/bin/env perl
# Bad input for korvane: seeded random bytes mixed with escape sequences that look like keys
# but are none of ours, kept clear of the keys that would change what a test expects.
#
#   robust_bursts.pl burst PHASE SEED   the bytes of one burst, on standard output
#   robust_bursts.pl near-misses        each near miss alone, one line of hex each
#   robust_bursts.pl f10-forms          the ways a terminal sends F10, one line of hex each
#
# PHASE says what the burst must not hold besides F10:
#   plot     nothing more: during a complete scan every other key is read and thrown away
#   chooser  no key that leaves the chooser (Enter, Ctrl+J, L, l, P, p, Alt+P) and no arrow
#   title    as in the chooser, and neither F1 nor F2, so the first key starts a contour plot
use strict;
use warnings;

# None of them holds a byte that ends the chooser, an arrow, or F1, F2 or F10.
my @near_misses = (
    "\e[99~",                          # a numbered key nobody has
    "\e[21;2~", "\e[21;3~", "\e[21;5~", "\e[021;6~",  # F10 with Shift, Alt, Ctrl, Ctrl+Shift
    "\e[21;2;1~",                      # three parameters
    "\e[?21~", "\e[>21~",              # private markers
    "\e[210~", "\e[1000~", "\e[2~",    # other numbers
    "\e[21\$", "\e[21^",               # another terminal's way of marking modifiers
    "\e[200~", "\e[201~",              # the marks around a paste
    "\e[I", "\e[O",                    # focus in and out
    "\e[<0;10;5M",                     # a mouse report
    "\e[1;2R", "\e[12;40R",            # cursor position reports
    "\e[?1;2c", "\e[?62;4;22c",        # device attributes
    "\e[6;16;8t", "\e[?2;0;640;480S",  # cell size and picture size reports
    "\e]11;rgb:0000/0000/0000\a",      # a colour report, ended by BEL
    "\e]10;rgb:ffff/ffff/ffff\e\\",    # ... and by ESC backslash
    "\e_Gi=31;OK\e\\",                 # a picture protocol's answer
    "\eOZ", "\eOY", "\eO5",            # unknown or odd three-byte keys
    "\e[[Z",                           # the Linux console's form, with a letter it lacks
    "\e\e",                            # two escapes
    "\0D", "\0\0",                     # the PC's two-byte form typed as bytes
    "\x03\x1a\x1c\x11\x13",            # Ctrl+C, Ctrl+Z, Ctrl+\, Ctrl+Q, Ctrl+S
    "\xc3x", "\xe2\x82 ", "\xff", "\xfe",  # UTF-8 cut short, bytes that begin nothing
    "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80\xbf",  # overlong, surrogate, too high, lone
    "\xc3\xa9",                        # a whole character beyond ASCII
);

my @f10_forms = ("\e[21~", "\e[021~", "\e[21;1~");

my %leaving_and_arrows = (plot => "", chooser => "\r\nLlPpABCD", title => "\r\nLlPpABCDQ");
my %numbered_keys = (plot => [21], chooser => [21], title => [21, 11, 12]);  # F10; F1, F2

sub hex_line { return unpack("H*", $_[0]) . "\n"; }

# Mostly the bytes that escape sequences are made of, so that many near keys form by chance.
sub random_byte {
    my $r = rand();
    return "\e" if $r < 0.10;
    return "[" if $r < 0.18;
    return "O" if $r < 0.22;
    return "]" if $r < 0.25;
    return chr(48 + int rand 10) if $r < 0.40;
    return ";" if $r < 0.45;
    return "~" if $r < 0.50;
    return chr(int rand 256);
}

sub random_chunk {
    my ($strip) = @_;
    my $chunk = "";
    my $length = 2 + int rand 15;
    while (length $chunk < $length) {
        my $byte = random_byte();
        $chunk .= $byte if index($strip, $byte) < 0;
    }
    return $chunk;
}

# ESC [ n ~ and ESC [ n ; m ~ with n one of the numbers and m no modifier the PC had (Shift,
# Alt, Ctrl): its final byte goes, here and wherever taking one away forms another.
sub unmake_numbered_keys {
    my ($bytes, @numbers) = @_;
    my %wanted = map { $_ => 1 } @numbers;
    OUTER: while (1) {
        while ($bytes =~ /\e\[([0-9;]*)~/g) {
            my @parameters = map { $_ eq "" ? 0 : $_ + 0 } split /;/, $1, -1;
            next if @parameters > 2;
            my $number = @parameters && $parameters[0] > 1 ? $parameters[0] : 1;
            my $modifier = $parameters[1] // 0;
            my $held = $modifier > 1 ? $modifier - 1 : 0;
            next unless $wanted{$number} && ($held & 7) == 0;
            substr($bytes, $+[0] - 1, 1, "");
            pos($bytes) = undef;
            next OUTER;
        }
        return $bytes;
    }
}

sub burst {
    my ($phase, $seed) = @_;
    die "unknown phase '$phase'\n" unless exists $leaving_and_arrows{$phase};
    srand($seed);
    my @order = @near_misses;
    for (my $i = $#order; $i > 0; --$i) {
        my $j = int rand($i + 1);
        @order[$i, $j] = @order[$j, $i];
    }
    my $bytes = random_chunk($leaving_and_arrows{$phase});
    $bytes .= $_ . random_chunk($leaving_and_arrows{$phase}) for @order;
    return unmake_numbered_keys($bytes, @{$numbered_keys{$phase}});
}

binmode STDOUT;
my $command = shift // "";
if ($command eq "burst" && @ARGV == 2) {
    print burst(@ARGV);
} elsif ($command eq "near-misses") {
    print hex_line($_) for @near_misses;
} elsif ($command eq "f10-forms") {
    print hex_line($_) for @f10_forms;
} else {
    die "usage: $0 burst plot|chooser|title SEED | near-misses | f10-forms\n";
}
