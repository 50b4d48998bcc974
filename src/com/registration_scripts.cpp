// The registry scripts of the library's classes.
#include "com/registration_scripts.h"

namespace {

const char kOrvalexXmlScript[] = R"(HKCR
{
	OrvalexXml.OrvalexXml.1 = s 'OrvalexXml Class'
	{
		CLSID = s '{5C7B8860-236F-4BEA-B3D9-859189F4A66E}'
	}
	OrvalexXml.OrvalexXml = s 'OrvalexXml Class'
	{
		CLSID = s '{5C7B8860-236F-4BEA-B3D9-859189F4A66E}'
		CurVer = s 'OrvalexXml.OrvalexXml.1'
	}
	NoRemove CLSID
	{
		ForceRemove {5C7B8860-236F-4BEA-B3D9-859189F4A66E} = s 'OrvalexXml Class'
		{
			ProgID = s 'OrvalexXml.OrvalexXml.1'
			VersionIndependentProgID = s 'OrvalexXml.OrvalexXml'
			ForceRemove 'Programmable'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'TypeLib' = s '{56C5B577-AEB7-488D-9C38-3F2D03D520CB}'
		}
	}
}
)";

const char kXmlFactoryScript[] = R"(HKCR
{
	OrvalexXml.XmlFactory.1 = s 'XmlFactory Class'
	{
		CLSID = s '{C26DD353-0EDE-4214-BC69-C58F3AAB6D6C}'
		'Insertable'
	}
	OrvalexXml.XmlFactory = s 'XmlFactory Class'
	{
		CLSID = s '{C26DD353-0EDE-4214-BC69-C58F3AAB6D6C}'
		CurVer = s 'OrvalexXml.XmlFactory.1'
	}
	NoRemove CLSID
	{
		ForceRemove {C26DD353-0EDE-4214-BC69-C58F3AAB6D6C} = s 'XmlFactory Class'
		{
			ProgID = s 'OrvalexXml.XmlFactory.1'
			VersionIndependentProgID = s 'OrvalexXml.XmlFactory'
			ForceRemove 'Programmable'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			ForceRemove 'Control'
			ForceRemove 'Insertable'
			ForceRemove 'ToolboxBitmap32' = s '%MODULE%, 101'
			'MiscStatus' = s '0'
			{
				'1' = s '132497'
			}
			'TypeLib' = s '{56C5B577-AEB7-488D-9C38-3F2D03D520CB}'
			'Version' = s '1.0'
		}
	}
}
)";

const char kXmlPoolScript[] = R"(HKCR
{
	OrvalexXml.XmlPool.1 = s 'XmlPool Class'
	{
		CLSID = s '{3E5D7A91-6C2B-4F08-A4D3-9B1E27C6F504}'
		'Insertable'
	}
	OrvalexXml.XmlPool = s 'XmlPool Class'
	{
		CLSID = s '{3E5D7A91-6C2B-4F08-A4D3-9B1E27C6F504}'
		CurVer = s 'OrvalexXml.XmlPool.1'
	}
	NoRemove CLSID
	{
		ForceRemove {3E5D7A91-6C2B-4F08-A4D3-9B1E27C6F504} = s 'XmlPool Class'
		{
			ProgID = s 'OrvalexXml.XmlPool.1'
			VersionIndependentProgID = s 'OrvalexXml.XmlPool'
			ForceRemove 'Programmable'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			ForceRemove 'Control'
			ForceRemove 'Insertable'
			ForceRemove 'ToolboxBitmap32' = s '%MODULE%, 105'
			'MiscStatus' = s '0'
			{
				'1' = s '132497'
			}
			'TypeLib' = s '{56C5B577-AEB7-488D-9C38-3F2D03D520CB}'
			'Version' = s '1.0'
		}
	}
}
)";

}  // namespace

const char* registrationScriptText(int id) {
    switch (id) {
        case kScriptOrvalexXml:
            return kOrvalexXmlScript;
        case kScriptXmlFactory:
            return kXmlFactoryScript;
        case kScriptXmlPool:
            return kXmlPoolScript;
        default:
            return nullptr;
    }
}
