// The numeric constants of KWORenderMgmt.h as enums and constants; each carries the name of
// the header's macro it stands for, and a test compares every one with the header.
using System;

namespace KWORenderMgmt
{
    /// <summary>Names the macro of KWORenderMgmt.h that a constant or enum member stands for.</summary>
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class HeaderConstantAttribute : Attribute
    {
        /// <summary>Marks a constant as the header's macro <paramref name="name"/>.</summary>
        public HeaderConstantAttribute(string name) { Name = name; }

        /// <summary>The macro's name, KWO_ prefix included.</summary>
        public string Name { get; }
    }

    /// <summary>The library's version and units.</summary>
    public static class Constants
    {
        /// <summary>KWO_VERSION_MAJOR.</summary>
        [HeaderConstant("KWO_VERSION_MAJOR")] public const int VersionMajor = 1;
        /// <summary>KWO_VERSION_MINOR.</summary>
        [HeaderConstant("KWO_VERSION_MINOR")] public const int VersionMinor = 0;
        /// <summary>KWO_VERSION_PATCH.</summary>
        [HeaderConstant("KWO_VERSION_PATCH")] public const int VersionPatch = 0;
        /// <summary>KWO_VERSION_STRING, also the package's version.</summary>
        public const string VersionString = "1.0.0";

        /// <summary>Layout units per inch: the coordinates a host passes.</summary>
        [HeaderConstant("KWO_LAYOUT_UNITS_PER_INCH")] public const int LayoutUnitsPerInch = 1440;
        /// <summary>Page units per inch: the numbers the document holds.</summary>
        [HeaderConstant("KWO_PAGE_UNITS_PER_INCH")] public const int PageUnitsPerInch = 360;

        /// <summary>A rectangle whose x1 is greater than this is not written.</summary>
        [HeaderConstant("KWO_RECT_MAX_LEFT")] public const int RectMaxLeft = 10800;

        /// <summary>At most this many tab stops of a rich text string are kept.</summary>
        [HeaderConstant("KWO_RT_MAX_TAB_STOPS")] public const int MaxTabStops = 32;
    }

    /// <summary>The document's mode: plain text, or inside an XML envelope with two GUIDs.</summary>
    public enum Mode
    {
        /// <summary>Plain text.</summary>
        [HeaderConstant("KWO_PLAIN")] Plain = 0,
        /// <summary>The document inside an XML envelope.</summary>
        [HeaderConstant("KWO_ENVELOPE")] Envelope = 1,
    }

    /// <summary>How a value string is written (KWO_Render_ValueString's kind).</summary>
    public enum ValueKind
    {
        /// <summary>".B 0", style "10CN", at (x, y).</summary>
        [HeaderConstant("KWO_VALUE_PLAIN")] Plain = 0,
        /// <summary>".B 1", no style, 60 layout units higher than y.</summary>
        [HeaderConstant("KWO_VALUE_BOLD")] Bold = 266,
        /// <summary>".B 0", style "10CN", moved across by the variant.</summary>
        [HeaderConstant("KWO_VALUE_SHIFTED")] Shifted = 0x2001010A,
    }

    /// <summary>The variants of <see cref="ValueKind.Shifted"/>: how far a value moves across.</summary>
    public enum Shift : uint
    {
        /// <summary>120 layout units to the right (variants 0 and 1).</summary>
        [HeaderConstant("KWO_SHIFT_RIGHT_120")] Right120 = 0,
        /// <summary>50 to the right.</summary>
        [HeaderConstant("KWO_SHIFT_RIGHT_50")] Right50 = 2,
        /// <summary>50 to the left (variants 3 and 4).</summary>
        [HeaderConstant("KWO_SHIFT_LEFT_50")] Left50 = 3,
        /// <summary>200 to the left (variants 5 and above).</summary>
        [HeaderConstant("KWO_SHIFT_LEFT_200")] Left200 = 5,
    }

    /// <summary>Arrow directions, written ".O R", "L", "D" and "U".</summary>
    public enum ArrowDirection
    {
        /// <summary>Pointing right.</summary>
        [HeaderConstant("KWO_ARROW_RIGHT")] Right = 0,
        /// <summary>Pointing left.</summary>
        [HeaderConstant("KWO_ARROW_LEFT")] Left = 1,
        /// <summary>Pointing down.</summary>
        [HeaderConstant("KWO_ARROW_DOWN")] Down = 2,
        /// <summary>Pointing up.</summary>
        [HeaderConstant("KWO_ARROW_UP")] Up = 3,
    }

    /// <summary>Rectangle fill modes; any value but Solid acts as None.</summary>
    public enum Fill
    {
        /// <summary>Not filled.</summary>
        [HeaderConstant("KWO_FILL_NONE")] None = 0,
        /// <summary>Filled with its colour.</summary>
        [HeaderConstant("KWO_FILL_SOLID")] Solid = 1,
    }

    /// <summary>Rectangle colours, 0xRRGGBB; any other colour is <c>(Colour)0xRRGGBB</c>.</summary>
    public enum Colour : uint
    {
        /// <summary>Black.</summary>
        [HeaderConstant("KWO_COLOUR_BLACK")] Black = 0x000000,
        /// <summary>White: a box filled white is not written.</summary>
        [HeaderConstant("KWO_COLOUR_WHITE")] White = 0xFFFFFF,
        /// <summary>Silver: shaded when filled solid.</summary>
        [HeaderConstant("KWO_COLOUR_SILVER")] Silver = 0xC0C0C0,
        /// <summary>A shade grey.</summary>
        [HeaderConstant("KWO_COLOUR_SHADE_0A")] Shade0A = 0x0A0A0A,
        /// <summary>A shade grey.</summary>
        [HeaderConstant("KWO_COLOUR_SHADE_A0")] ShadeA0 = 0xA0A0A0,
        /// <summary>A shade grey.</summary>
        [HeaderConstant("KWO_COLOUR_SHADE_CE")] ShadeCE = 0xCECECE,
        /// <summary>A shade grey.</summary>
        [HeaderConstant("KWO_COLOUR_SHADE_DF")] ShadeDF = 0xDFDFDF,
    }

    /// <summary>The bytes that frame rich text blocks.</summary>
    public static class RichTextBytes
    {
        /// <summary>Opens a block and ends its codes.</summary>
        [HeaderConstant("KWO_RT_FRAME")] public const byte Frame = 0x0C;
        /// <summary>Ends a block.</summary>
        [HeaderConstant("KWO_RT_END")] public const byte End = 0x00;
        /// <summary>As a block's last byte, moves the rest of the line to the next tab stop.</summary>
        [HeaderConstant("KWO_RT_TAB")] public const byte Tab = 0x09;
        /// <summary>In TEXT content, switches bold on or off from there.</summary>
        [HeaderConstant("KWO_RT_TOGGLE")] public const byte Toggle = 0x0E;
    }

    /// <summary>The code letters of rich text, as <see cref="RichText.Code(char, int)"/> takes them.</summary>
    public static class RichTextCode
    {
        /// <summary>'a': the attribute, <see cref="TextAttribute"/>.</summary>
        [HeaderConstant("KWO_RT_ATTRIBUTE")] public const char Attribute = 'a';
        /// <summary>'l': the line number.</summary>
        [HeaderConstant("KWO_RT_LINE")] public const char Line = 'l';
        /// <summary>'p': the size code, <see cref="KWORenderMgmt.Size"/>.</summary>
        [HeaderConstant("KWO_RT_SIZE")] public const char Size = 'p';
        /// <summary>'s': tab stops, added with <see cref="RichText.TabStops"/>.</summary>
        [HeaderConstant("KWO_RT_TAB_STOPS")] public const char TabStops = 's';
        /// <summary>'f': the font (kept, never written).</summary>
        [HeaderConstant("KWO_RT_FONT")] public const char Font = 'f';
        /// <summary>'t': kept, never written.</summary>
        [HeaderConstant("KWO_RT_T_VALUE")] public const char TValue = 't';
        /// <summary>'b': skips its operand.</summary>
        [HeaderConstant("KWO_RT_SKIP_B")] public const char SkipB = 'b';
        /// <summary>'e': skips its operand.</summary>
        [HeaderConstant("KWO_RT_SKIP_E")] public const char SkipE = 'e';
    }

    /// <summary>The operands of the rich text attribute code 'a'.</summary>
    public enum TextAttribute
    {
        /// <summary>Normal type.</summary>
        [HeaderConstant("KWO_ATTR_NORMAL")] Normal = 0x40,
        /// <summary>Bold type.</summary>
        [HeaderConstant("KWO_ATTR_BOLD")] Bold = 0x41,
    }

    /// <summary>Size codes of rich text, written as ".H", a height in points.</summary>
    public enum Size
    {
        /// <summary>6: written 6.</summary>
        [HeaderConstant("KWO_SIZE_SMALL")] Small = 6,
        /// <summary>7: written 8, or 6 with <see cref="SizeSwitch.On"/>.</summary>
        [HeaderConstant("KWO_SIZE_SWITCHED")] Switched = 7,
        /// <summary>8: written 8.</summary>
        [HeaderConstant("KWO_SIZE_NORMAL")] Normal = 8,
        /// <summary>9: written 8.</summary>
        [HeaderConstant("KWO_SIZE_NINE")] Nine = 9,
        /// <summary>10: written 8, with the line height 200.</summary>
        [HeaderConstant("KWO_SIZE_SPACED")] Spaced = 10,
        /// <summary>18: written 18; moves the rest of the string down.</summary>
        [HeaderConstant("KWO_SIZE_TITLE")] Title = 18,
    }

    /// <summary>Whether size 7 in the first block is written as 6.</summary>
    public enum SizeSwitch
    {
        /// <summary>Size 7 written as 8.</summary>
        [HeaderConstant("KWO_SIZE_SWITCH_OFF")] Off = 0,
        /// <summary>Size 7 written as 6 (so is any value from 3 on).</summary>
        [HeaderConstant("KWO_SIZE_SWITCH_ON")] On = 3,
    }
}
