// The package's constants are the header's, by name and value, and none is missing: each enum
// member and constant names its macro, and the header is read here.
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Text.RegularExpressions;
using KWORenderMgmt;
using NUnit.Framework;

namespace KWORenderMgmt.Tests
{
    [TestFixture]
    public class ConstantsTests
    {
        static string Header()
        {
            return File.ReadAllText(Path.Combine(Built.SourceDir, "include", "KWORenderMgmt.h"));
        }

        static Dictionary<string, long> HeaderConstants()
        {
            var constants = new Dictionary<string, long>();
            foreach (Match match in Regex.Matches(Header(), @"^#define (KWO_\w+) (\S.*?)\s*$", RegexOptions.Multiline))
            {
                string value = match.Groups[2].Value;
                if (Regex.IsMatch(value, "^-?0[xX][0-9A-Fa-f]+$"))
                {
                    constants[match.Groups[1].Value] = Convert.ToInt64(value.Substring(2), 16);
                }
                else if (Regex.IsMatch(value, "^-?[0-9]+$"))
                {
                    constants[match.Groups[1].Value] = long.Parse(value);
                }
                else if (Regex.IsMatch(value, "^'.'$"))
                {
                    constants[match.Groups[1].Value] = value[1];
                }
            }
            return constants;
        }

        /// <summary>Every public constant and enum member of the package that names a macro.</summary>
        static Dictionary<string, long> PackageConstants(out List<string> unnamed)
        {
            var constants = new Dictionary<string, long>();
            unnamed = new List<string>();
            foreach (Type type in typeof(Document).Assembly.GetExportedTypes())
            {
                foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.Static))
                {
                    if (!field.IsLiteral)
                    {
                        continue;
                    }
                    var named = (HeaderConstantAttribute)Attribute.GetCustomAttribute(field, typeof(HeaderConstantAttribute));
                    object value = field.GetValue(null);
                    if (named == null)
                    {
                        if (!(value is string))
                        {
                            unnamed.Add(type.Name + "." + field.Name);
                        }
                        continue;
                    }
                    Assert.That(constants.ContainsKey(named.Name), Is.False, named.Name + " twice");
                    constants[named.Name] = value is char ? (char)value : Convert.ToInt64(value);
                }
            }
            return constants;
        }

        [Test]
        public void EveryNumericConstantOfTheHeaderIsThereWithItsValue()
        {
            Dictionary<string, long> header = HeaderConstants();
            Assert.That(header.ContainsKey("KWO_RT_ATTRIBUTE") && header.ContainsKey("KWO_VALUE_SHIFTED"), Is.True);
            List<string> unnamed;
            Dictionary<string, long> package = PackageConstants(out unnamed);
            Assert.That(package, Is.EquivalentTo(header));
            Assert.That(unnamed, Is.Empty, "numeric constants that name no macro");
            Assert.That((long)Colour.Shade0A, Is.EqualTo(header["KWO_COLOUR_SHADE_0A"]));
        }

        [Test]
        public void TheVersionIsTheHeadersVersionString()
        {
            string version = Regex.Match(Header(), "^#define KWO_VERSION_STRING \"(.*)\"$", RegexOptions.Multiline).Groups[1].Value;
            Assert.That(version, Is.Not.Empty);
            Assert.That(Constants.VersionString, Is.EqualTo(version));
            var informational = (AssemblyInformationalVersionAttribute)Attribute.GetCustomAttribute(
                typeof(Document).Assembly, typeof(AssemblyInformationalVersionAttribute));
            Assert.That(informational.InformationalVersion, Is.EqualTo(version));
            Assert.That(typeof(Document).Assembly.GetName().Version.ToString(), Is.EqualTo(version + ".0"));
        }
    }
}
