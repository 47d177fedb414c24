"""kworendermgmt: form description documents written by the KWORenderMgmt library, from
Python, with the library's own bytes and a clear error for every argument it would misread.

    import kworendermgmt as kwo

    kwo.set_field_number(0)
    with kwo.Document("form.txt", pages=1, title="Annual Return", language="EN") as doc:
        doc.page("tax_return.vxo", "RETURN")
        doc.value(8700, 2400, "48,250")
"""

# Every numeric constant of the header, under its name without KWO_.
from ._constants import *  # noqa: F401,F403
from ._constants import VERSION_STRING
from ._document import Document as Document
from ._document import FormFileError as FormFileError
from ._document import set_field_number as set_field_number
from ._richtext import RichText as RichText

__version__ = VERSION_STRING
