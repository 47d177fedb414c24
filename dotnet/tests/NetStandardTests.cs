// The assembly uses no type outside .NET Standard 2.0: every type it refers to in another
// assembly is one that netstandard.dll forwards. (The reference set has netstandard.dll as a
// facade of forwarders only, so members are not checked, only their types.)
using System;
using System.Collections.Generic;
using System.IO;
using Mono.Cecil;
using NUnit.Framework;

namespace KWORenderMgmt.Tests
{
    [TestFixture]
    public class NetStandardTests
    {
        static string Outermost(TypeReference type)
        {
            while (type.DeclaringType != null)
            {
                type = type.DeclaringType;
            }
            return type.FullName;
        }

        [Test]
        public void EveryTypeTheAssemblyUsesIsInNetStandard20()
        {
            string facade = Built.Path("KWO_NETSTANDARD_FACADE");
            var standard = new HashSet<string>();
            foreach (ExportedType type in ModuleDefinition.ReadModule(facade).ExportedTypes)
            {
                standard.Add(type.FullName);
            }
            Assert.That(standard, Has.Member("System.Runtime.InteropServices.SafeHandle"));
            string assembly = typeof(Document).Assembly.Location;
            var outside = new SortedSet<string>();
            foreach (TypeReference type in ModuleDefinition.ReadModule(assembly).GetTypeReferences())
            {
                if (type.Scope is AssemblyNameReference && !standard.Contains(Outermost(type)))
                {
                    outside.Add(Outermost(type) + " (" + type.Scope.Name + ")");
                }
            }
            Assert.That(outside, Is.Empty, Path.GetFileName(assembly) + " refers to types outside .NET Standard 2.0");
        }
    }
}
