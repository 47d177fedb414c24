"""kworendermgmt: form description documents written by the KWORenderMgmt library, from
Python, with the library's own bytes and a clear error for every argument it would misread.

    import kworendermgmt as kwo

    kwo.set_field_number(0)
    with kwo.Document("form.txt", pages=1, title="Annual Return", language="EN") as doc:
        doc.page("tax_return.vxo", "RETURN")
        doc.value(8700, 2400, "48,250")
"""

from . import _constants
from ._constants import *  # noqa: F401,F403  (every numeric constant of the header)
from ._constants import VERSION_STRING
from ._document import Document as Document
from ._document import set_field_number as set_field_number
from ._form_file import FormFileError as FormFileError
from ._richtext import RichText as RichText

__version__ = VERSION_STRING

# The constants of the header, under their names without KWO_, and the package's own names.
__all__ = [name for name in vars(_constants) if name.isupper()] + [
    "Document",
    "FormFileError",
    "RichText",
    "set_field_number",
]
